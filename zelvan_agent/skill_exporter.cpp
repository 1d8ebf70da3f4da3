/*
 * Builds a Markdown document as a list of lines, joined once at the end. A fixed opening on usage
 * and safety comes first, then a section for each capability the registry lists, with a field
 * table where it has inputs. The helpers append to the same list and each closes its block with an
 * empty string, which becomes the blank line Markdown needs between blocks.
 */
#include "zelvan_agent/skill_exporter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString agentCommand = u"zelvan-ondrix-agent"_qs;
const QStringList mcpArguments{u"--mcp"_qs};

// A table cell of outside text: a "|" would end the cell and a line break the row.
QString tableCell(QString text) {
    // "\r\n" stands first so that such a pair gives one <br>, not two: "a|b\r\nc" becomes
    // "a\|b<br>c".
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_qs);
    return text.replace(u'|', u"\\|"_qs).replace(lineBreak, u"<br>"_qs);
}

QString code(const QString &text) {
    return u'`' + text + u'`';
}

// A field that leaves its optional parts unset is listed as type string, not required, with an
// empty description.
void writeFieldTable(QStringList &lines, const QList<CapabilityField> &fields) {
    lines << u"| field | type | required | description |"_qs << u"| --- | --- | --- | --- |"_qs;
    for (const CapabilityField &field : fields) {
        // The arg call with several strings fills all the places in one pass, so a "%1" inside a
        // description stays as text.
        lines << u"| %1 | %2 | %3 | %4 |"_qs.arg(tableCell(code(field.name)),
                                                 tableCell(field.type.value_or(u"string"_qs)),
                                                 field.required.value_or(false) ? u"yes"_qs : u"no"_qs,
                                                 tableCell(field.description.value_or(QString())));
    }
    // Without this blank line the text after the table would be read as another row.
    lines << QString();
}

void writeCapability(QStringList &lines, const CapabilitySpec &spec) {
    lines << u"### "_qs + code(spec.name()) + u" \u2014 "_qs + safetyTierName(spec.safetyTier()) << QString();
    lines << spec.description() << QString();
    // A capability without inputs gets no table, rather than a header with no rows.
    if (!spec.inputSchema().isEmpty())
        writeFieldTable(lines, spec.inputSchema());
    if (spec.supportsDryRun())
        lines << u"Supports `--dry-run`."_qs << QString();
}

} // namespace

QString SkillExporter::exportMarkdown(const CapabilityRegistry &registry) {
    QStringList lines{
        u"# "_qs + registry.name() + u" agent skill"_qs,
        QString(),
        registry.description(),
        QString(),
        u"## Usage"_qs,
        QString(),
        u"- List: `"_qs + agentCommand + u" list --json`"_qs,
        u"- Schema: `"_qs + agentCommand + u" schema <name>`"_qs,
        u"- Run: `"_qs + agentCommand +
            u" run <name> --input '<json>' [--dry-run] [--idempotency-key <k>] [--json]`"_qs,
        u"- MCP: "_qs + code(agentCommand + u' ' + mcpArguments.join(u' ')) + u" (stdio JSON-RPC 2.0)"_qs,
        QString(),
        u"## Safety contract"_qs,
        QString(),
        u"- `t0ReadOnly`: no side effects, safe to call freely."_qs,
        u"- `t1ScopedWrite`: writes confined to the configured sandbox."_qs,
        u"- `t2ConfirmRequired`: obtain explicit user confirmation before executing; never retry after "
        u"`CONFIRMATION_DENIED`."_qs,
        u"- Errors are structured `AgentError` JSON with `errorCode`/`nextAction`; follow `nextAction` "
        u"instead "
        u"of guessing."_qs,
        QString(),
        u"## Capabilities"_qs,
        QString(),
    };
    for (const CapabilitySpec &spec : registry.list())
        writeCapability(lines, spec);
    // The last element is empty, so the document ends with a blank line.
    return lines.join(u'\n') + u'\n';
}
