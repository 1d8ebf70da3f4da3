/*
 * Checks which capabilities can be created and registered, and the two texts produced from them:
 * the JSON of one spec and the Markdown skill document. Specs are built in memory, added to a
 * registry and read back through specs(), which keeps the order of registration, or list(), which
 * is sorted by name. Refused input shows up as std::invalid_argument, and its message is compared
 * too. Expected output is spelled out literally, so a changed separator, heading or key order
 * fails a test.
 */
#include "zelvan_agent/capability_registry.h"
#include "zelvan_agent/skill_exporter.h"

#include <QTest>

namespace {

// The description is derived from the name, so plain("look") reads "Does look."; the duplicate and
// export tests rely on that wording.
CapabilitySpec plain(const QString &name) {
    return CapabilitySpec(name, u"Does "_qs + name + u'.', SafetyTier::t0ReadOnly, {});
}

// The multi-argument arg() fills both places in one pass, so a percent sign in the name cannot
// disturb the description.
QString exportedHead(const QString &name, const QString &description) {
    return u"# %1 agent skill\n\n%2\n\n"_qs.arg(name, description);
}

} // namespace

// Tests share no state: those that need a registry build their own, so they can run singly or in
// any order.
class TestCapabilityRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesAreValidated_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("snake case") << u"lan_send_files"_qs << true;
        QTest::newRow("one letter") << u"a"_qs << true;
        QTest::newRow("digits after the first letter") << u"v2_start9"_qs << true;
        QTest::newRow("capital letter") << u"lan_Send"_qs << false;
        QTest::newRow("leading digit") << u"2lan"_qs << false;
        QTest::newRow("leading underscore") << u"_lan"_qs << false;
        QTest::newRow("hyphen") << u"lan-send"_qs << false;
        QTest::newRow("empty") << QString() << false;
        // In a regular expression "$" also matches just before a final line break, so the pattern
        // quoted in the error message would accept this name if it were applied as written. The
        // row demands a match to the very end.
        QTest::newRow("line break after a valid name") << u"lan\n"_qs << false;
    }

    void namesAreValidated() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        if (valid) {
            // A valid name has to come back unchanged, without trimming or case folding.
            QCOMPARE(plain(name).name(), name);
            return;
        }
        try {
            // Building the spec is enough to throw, so an invalid name cannot get as far as a
            // registry.
            plain(name);
            QFAIL("an invalid name was accepted");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"capability names must match ^[a-z][a-z0-9_]*$"_qs);
        }
    }

    void aDuplicateNameIsRefusedAndTheFirstStays() {
        CapabilityRegistry registry(u"app"_qs, u"1.0"_qs, u"An app."_qs);
        registry.registerCapability(plain(u"webdrop_stop"_qs));
        try {
            // This spec differs from the first in description and tier, so the checks below can
            // tell which of the two was kept.
            registry.registerCapability(
                CapabilitySpec(u"webdrop_stop"_qs, u"Other."_qs, SafetyTier::t2ConfirmRequired, {}, true));
            QFAIL("a duplicate was registered");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"duplicate capability: webdrop_stop"_qs);
        }
        // The refusal has to leave the registry as it was: one entry, still with the first
        // description and tier.
        QCOMPARE(registry.specs().size(), 1);
        QCOMPARE(registry.specs().first().description(), u"Does webdrop_stop."_qs);
        QCOMPARE(registry.specs().first().safetyTier(), SafetyTier::t0ReadOnly);
    }

    void listIsSortedByNameAndLeavesTheRegistryInOrder() {
        CapabilityRegistry registry(u"app"_qs, u"1.0"_qs, u"An app."_qs);
        // Registered out of order on purpose: the first name here is the last one in sorted order.
        for (const QString &name :
             {u"webdrop_stop"_qs, u"lan_send_text"_qs, u"lan_discover_peers"_qs, u"lan_z"_qs, u"lan_a"_qs})
            registry.registerCapability(plain(name));
        QStringList listed;
        for (const CapabilitySpec &spec : registry.list())
            listed << spec.name();
        // "_" sorts before the lower-case letters.
        QCOMPARE(listed, (QStringList{u"lan_a"_qs, u"lan_discover_peers"_qs, u"lan_send_text"_qs, u"lan_z"_qs,
                                      u"webdrop_stop"_qs}));
        // Sorting must work on a copy, since "webdrop_stop" was registered first and has to remain
        // first in specs().
        QCOMPARE(registry.specs().first().name(), u"webdrop_stop"_qs);
    }

    void toJsonKeepsItsKeyOrder() {
        // "mode" sets all the attributes and "pin" just a description, which covers both ends of
        // what a field can carry.
        const CapabilitySpec spec(u"webdrop_start"_qs, u"Start."_qs, SafetyTier::t2ConfirmRequired,
                                  {{.name = u"mode"_qs,
                                    .type = u"enum"_qs,
                                    .required = true,
                                    .description = u"direction"_qs,
                                    .enumValues = QStringList{u"a"_qs, u"b"_qs}},
                                   {.name = u"pin"_qs, .description = u"optional"_qs}},
                                  true);
        // Attributes that were not set are left out of the schema, so "pin" has no "type",
        // "required" or "enum", while "isAsync" is written even when false. The order is part of
        // the contract, and a QJsonObject would sort the keys.
        QCOMPARE(
            spec.toJson().dump(),
            R"({"name":"webdrop_start","description":"Start.","safetyTier":"t2ConfirmRequired",)"
            R"("supportsDryRun":true,"isAsync":false,"inputSchema":{"mode":{"type":"enum","required":true,)"
            R"("enum":["a","b"],"description":"direction"},"pin":{"description":"optional"}}})");
    }

    void exportOfAnEmptyRegistryEndsWithTheCapabilitiesHeading() {
        const QString markdown =
            SkillExporter::exportMarkdown(CapabilityRegistry(u"empty"_qs, u"1.0"_qs, u"Nothing here."_qs));
        // Start and end are compared separately, which leaves the wording of the usage section
        // between them free to change.
        QVERIFY(markdown.startsWith(exportedHead(u"empty"_qs, u"Nothing here."_qs) + u"## Usage\n\n"_qs));
        QVERIFY(markdown.endsWith(u"`nextAction` instead of guessing.\n\n## Capabilities\n\n"_qs));
    }

    // Rows of the field table: absent attributes, and outside text that would break the table.
    void exportWritesOneTableRowPerField() {
        CapabilityRegistry registry(u"app"_qs, u"1.0"_qs, u"An app."_qs);
        // "bare" has nothing but a name, so its row shows the fallbacks: type "string", required
        // "no" and an empty description cell.
        registry.registerCapability(
            CapabilitySpec(u"pick"_qs, u"Picks."_qs, SafetyTier::t2ConfirmRequired,
                           {{.name = u"bare"_qs},
                            {.name = u"choice"_qs,
                             .type = u"enum"_qs,
                             .required = false,
                             .description = u"one of them"_qs,
                             .enumValues = QStringList{u"left"_qs, u"right"_qs}},
                            {.name = u"a|b"_qs,
                             .type = u"string|array"_qs,
                             .required = true,
                             .description = u"first line\nsecond | line\r\nthird\rend"_qs}}));
        const QString markdown = SkillExporter::exportMarkdown(registry);
        // A pipe would start a new cell and a line break would end the row, so pipes are escaped
        // in all text columns and breaks become <br>. "\r\n" has to give one <br>, not two, while
        // a lone "\n" or "\r" gives one as well. Enum values do not appear in the table.
        const QString expected =
            u"### `pick` \u2014 t2ConfirmRequired\n\nPicks.\n\n"
            u"| field | type | required | description |\n"
            u"| --- | --- | --- | --- |\n"
            u"| `bare` | string | no |  |\n"
            u"| `choice` | enum | no | one of them |\n"
            u"| `a\\|b` | string\\|array | yes | first line<br>second \\| line<br>third<br>end |\n"
            u"\n"_qs;
        // Matching from the heading to the end proves that nothing precedes or follows this entry;
        // on failure the whole document is printed.
        QVERIFY2(markdown.endsWith(u"## Capabilities\n\n"_qs + expected), qPrintable(markdown));
    }

    void exportMarksDryRunAndLeavesOutEmptyTables() {
        CapabilityRegistry registry(u"app"_qs, u"1.0"_qs, u"An app."_qs);
        registry.registerCapability(
            CapabilitySpec(u"stop"_qs, u"Stops."_qs, SafetyTier::t2ConfirmRequired, {}, true));
        // Registered second but exported first, because the export goes by name. It has no fields
        // and no dry run, so neither a table header nor a dry-run line may appear.
        registry.registerCapability(plain(u"look"_qs));
        QVERIFY(SkillExporter::exportMarkdown(registry).endsWith(
            u"## Capabilities\n\n"
            u"### `look` \u2014 t0ReadOnly\n\nDoes look.\n\n"
            u"### `stop` \u2014 t2ConfirmRequired\n\nStops.\n\nSupports `--dry-run`.\n\n"_qs));
    }
};

// Nothing here needs a window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestCapabilityRegistry)

#include "test_capability_registry.moc"
