/*
 * Decides whether a file counts as runnable, first by its extension and then, except on Windows,
 * by its execute bits.
 */
#include "zelvan_ondrix/ui/common/runnable_file.h"

#include <QFileInfo>
#include <QStringList>

namespace ondrix::ui {

bool isRunnableFile(const QString &path) {
    static const QStringList runnable{
        u"exe"_qs, u"com"_qs, u"bat"_qs, u"cmd"_qs, u"msi"_qs,     u"msp"_qs,     u"ps1"_qs, u"psm1"_qs,
        u"vbs"_qs, u"vbe"_qs, u"js"_qs,  u"jse"_qs, u"wsf"_qs,     u"wsh"_qs,     u"scr"_qs, u"pif"_qs,
        u"lnk"_qs, u"url"_qs, u"reg"_qs, u"hta"_qs, u"cpl"_qs,     u"msc"_qs,     u"jar"_qs, u"sh"_qs,
        u"run"_qs, u"bin"_qs, u"py"_qs,  u"pl"_qs,  u"desktop"_qs, u"appimage"_qs};
    const QFileInfo info(path);
    // Only the part after the last dot counts, in any case: "photo.jpg.EXE" matches as "exe".
    if (runnable.contains(info.suffix().toLower()))
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    // Folders are kept out by isFile(), as their execute bits only permit entry.
    return info.isFile() && (info.permissions() & (QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
#endif
}

} // namespace ondrix::ui
