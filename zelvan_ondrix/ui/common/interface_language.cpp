/*
 * Supplies the fixed texts of the screens in one of two languages. A label request reaches the
 * table through UiText::text, which finds the pair of literals for the key and lets the current
 * AppLocalizations object choose between them. That object is shared by the whole process:
 * UiLanguage::set stores its address and UiLanguage::texts reads it on each lookup. The language
 * therefore has to be set before the first label is read, because a string already handed out does
 * not change afterwards.
 */
#include "zelvan_ondrix/ui/common/interface_language.h"

#include "zelvan_ondrix/ui/common/screens_log.h"

#include <QHash>

namespace ondrix::ui {

namespace {

// Null until UiLanguage::set runs, which texts() takes as English. It points to the caller's
// object without owning it, and it has no lock, so setting it must not overlap with a lookup on
// another thread.
const AppLocalizations *currentTexts = nullptr;

// Holds only pointers to string literals, which live as long as the program, so nothing has to be
// copied or freed. The table fills the two fields by position: swapping their order here would
// swap the languages of every label and still compile.
struct Pair {
    // Must end in a null character, as literals do, because text() converts it without passing a
    // length.
    const char16_t *english;
    // The characters stand in the source as they are, so the compiler has to read this file as
    // UTF-8.
    const char16_t *chinese;
};

// The table is built once, at the first lookup, and later calls get a reference to the same
// object. Keeping it inside the function also makes it usable from the initialisation of another
// static object, whatever the order in which source files are initialised.
const QHash<QStringView, Pair> &labels() {
    // The keys are views that do not own their characters, so each must refer to a literal; a view
    // of a temporary string would be left dangling. Hashing and comparison go by content and are
    // case-sensitive: "save" finds its pair from whichever string it comes, while "Save" does not.
    // Keys name a place on the screen and not a wording, so "webDropTitle" and "webDrop" can hold
    // equal texts and still be changed apart. Neighbouring literals without a comma between them
    // form one text. A key entered twice would keep its later pair.
    static const QHash<QStringView, Pair> table{
        // Web Drop tab.
        {u"webDropTitle", {u"Web Drop", u"网页快传"}},
        {u"webDropBanner",
         {u"No app install needed on the other device. Scan with a camera or browser to transfer over LAN "
          u"(direct, "
          u"stop anytime).",
          u"无需对方安装任何 App，微信或相机扫码即可在浏览器高速收发文件（纯局域网直连，随时可停）"}},
        {u"webDropSendToBrowser", {u"Send to browser", u"发给浏览器"}},
        {u"webDropReceiveFromBrowser", {u"Receive from browser", u"从浏览器收"}},
        {u"webDropRequirePin", {u"Require PIN for access", u"访问需要 PIN 码"}},
        {u"webDropPinLabel", {u"PIN code", u"PIN 码"}},
        {u"webDropPinHelper", {u"At least 4 characters", u"至少 4 位"}},
        {u"showPin", {u"Show PIN", u"显示 PIN"}},
        {u"hidePin", {u"Hide PIN", u"隐藏 PIN"}},
        {u"webDropPinTooShort", {u"Enter a PIN with at least 4 characters", u"请输入至少 4 位 PIN"}},
        {u"webDropStart", {u"Start Web Drop", u"开启网页快传"}},
        {u"webDropStop", {u"Stop Web Drop", u"停止网页快传"}},
        {u"webDropScanHeading", {u"Scan to open", u"扫码打开"}},
        {u"webDropLinkCopied", {u"Link copied", u"链接已复制"}},
        {u"webDropActivityHeading", {u"Browser activity", u"浏览器活动"}},
        // History tab.
        {u"historyTitle", {u"History", u"传输记录"}},
        {u"historyClear", {u"Clear history", u"清空记录"}},
        {u"historyCompleted", {u"Completed", u"完成"}},
        {u"historyIncomplete", {u"Incomplete", u"未完成"}},
        {u"historyEmptyTitle", {u"No transfer history yet", u"还没有传输记录"}},
        {u"historyEmptyMessage",
         {u"After a file or text transfer finishes, its status, speed, and save location appear here. You "
          u"can start "
          u"by choosing files in Transfer.",
          u"完成一次文件或文本传输后，状态、速度和保存位置会显示在这里。现在可以从「快传」选择文件开始。"}},
        {u"historyStartTransfer", {u"Start a transfer", u"去快传"}},
        {u"historyOpenFile", {u"Open file", u"打开文件"}},
        {u"historyCopyText", {u"Copy text", u"复制文本"}},
        {u"historyTextCopied", {u"Text copied", u"文本已复制"}},
        // Transfer tab: app bar and own device.
        {u"appTitle", {u"ZelVan Ondrix", u"ZelvanOndrix"}},
        {u"scanQrAction", {u"Connect from QR image", u"从二维码图片连接"}},
        {u"connectByIpAction", {u"Connect by IP", u"手动连接 IP"}},
        {u"myQrAction", {u"My QR code", u"本机二维码"}},
        {u"refreshAction", {u"Refresh discovery", u"刷新发现"}},
        {u"tlsTag", {u"TLS encrypted", u"TLS 加密"}},
        {u"dropBanner", {u"Drop files here to stage for sending", u"松开鼠标即可加入待发送队列"}},
        // Transfer tab: sections and staging.
        {u"activeSection", {u"Active transfers", u"正在传输"}},
        {u"readySection", {u"Ready to send", u"准备发送"}},
        {u"nearbySection", {u"Nearby devices", u"附近设备"}},
        {u"chooseFiles", {u"Choose files", u"选择文件"}},
        {u"chooseFolder", {u"Choose folder", u"选择文件夹"}},
        {u"clipboard", {u"Clipboard", u"发剪贴板"}},
        {u"text", {u"Text", u"发文本"}},
        {u"nothingStaged",
         {u"Nothing is staged yet. Choose files or a folder, write text, or drop files into this window; "
          u"then tap "
          u"a device below to send.",
          u"还没有待发送内容。选择文件/文件夹、发文本，或直接把文件拖进窗口；然后点下方设备即可发送。"}},
        {u"clear", {u"Clear", u"清空"}},
        {u"remove", {u"Remove", u"移除"}},
        // Transfer tab: peers.
        {u"noPeersTitle", {u"No nearby devices yet", u"还没有发现附近设备"}},
        {u"noPeersMessage",
         {u"Ask the other person to open ZelVan Ondrix or LocalSend on the same Wi-Fi. If nothing appears, "
          u"the "
          u"router may isolate devices: pair by QR/IP instead, or use Web Drop.",
          u"让对方打开ZelvanOndrix或 LocalSend，并连接同一 "
          u"Wi-Fi。若一直看不到，可能是路由器隔离设备：扫码/输入 "
          u"IP 直连，或用网页快传。"}},
        {u"rescan", {u"Rescan", u"重新扫描"}},
        {u"scanQr", {u"Scan QR", u"扫码连接"}},
        {u"manualIp", {u"Manual IP", u"手动 IP"}},
        {u"webDrop", {u"Web Drop", u"网页快传"}},
        {u"trusted", {u"Trusted", u"已信任"}},
        {u"multiTitle", {u"Multi-device broadcast", u"一对多同时投递"}},
        {u"multiExplain",
         {u"Pick several devices and send the staged items to all of them at once, in parallel.",
          u"可同时选择多台设备，把待发送内容并行投递给它们。"}},
        {u"selectDevices", {u"Select devices", u"选择多台设备"}},
        {u"exitMultiSelect", {u"Exit multi-select", u"退出多选"}},
        // Transfer cards.
        {u"receiving", {u"Receiving", u"正在接收"}},
        {u"sending", {u"Sending", u"正在发送"}},
        {u"cancel", {u"Cancel", u"取消"}},
        {u"liveCurve", {u"Live speed curve", u"实时速度曲线"}},
        {u"liveParallelCurve", {u"Live parallel-send speed curve", u"并行发送实时速度曲线"}},
        // Incoming request sheet.
        {u"accept", {u"Accept", u"接收"}},
        {u"acceptTrust", {u"Accept and trust this device", u"接收并信任此设备"}},
        {u"decline", {u"Decline", u"拒绝"}},
        // Receive completion overlay.
        {u"received", {u"Received", u"接收完成"}},
        {u"receiveUnfinished", {u"Receive did not finish", u"接收未完成"}},
        {u"open", {u"Open", u"打开"}},
        {u"dismiss", {u"Dismiss", u"关闭"}},
        {u"runnableTitle", {u"Open a program?", u"要打开程序吗？"}},
        {u"runnableMessage",
         {u"This file can run code on this computer. Open it only if you trust the sender.",
          u"这个文件可以在本机运行代码。只有信任发送方时才打开。"}},
        {u"showInFolder", {u"Show in folder", u"在文件夹中显示"}},
        {u"openAnyway", {u"Open anyway", u"仍然打开"}},
        // Prompts and sheets of the tab.
        {u"sendTextTitle", {u"Send text", u"发送文本"}},
        {u"textLabel", {u"Text", u"文本内容"}},
        {u"textHint", {u"Enter text to send", u"输入要发送的文字"}},
        {u"add", {u"Add", u"加入"}},
        {u"enterText", {u"Please enter some text", u"请输入文本"}},
        {u"ipOrLink", {u"IP or link", u"IP 或链接"}},
        {u"connect", {u"Connect", u"连接"}},
        {u"pinRequired", {u"PIN required", u"需要 PIN 码"}},
        {u"pinHint", {u"Enter the recipient device PIN", u"请输入对方设备 PIN"}},
        {u"retry", {u"Retry", u"重试"}},
        {u"webDropLink", {u"Web Drop link", u"网页快传链接"}},
        {u"copyLink", {u"Copy link", u"复制链接"}},
        {u"close", {u"Close", u"关闭"}},
        {u"sendFilesAction", {u"Choose files to send", u"选择文件发送"}},
        {u"sendClipboardAction", {u"Send clipboard text", u"发送剪贴板内容"}},
        {u"sendTextAction", {u"Send text message", u"发送一段文字"}},
        {u"trustAction", {u"Trust this device", u"设为信任设备"}},
        {u"untrustAction", {u"Remove trust", u"取消信任"}},
        // Settings tab.
        {u"settingsTitle", {u"Settings", u"设置"}},
        {u"agentAccess", {u"AI Agent Access", u"AI Agent 接入"}},
        {u"agentAccessSubtitle", {u"CLI / MCP LAN transfer integration", u"CLI / MCP Ondrix能力接入"}},
        {u"deviceSection", {u"Device & Receiving", u"本机身份与接收"}},
        {u"deviceName", {u"Device name", u"设备名称"}},
        {u"saveFolder", {u"Save folder", u"接收保存目录"}},
        {u"autoAcceptPolicy", {u"Auto-accept policy", u"自动接收策略"}},
        {u"askEveryTime", {u"Ask every time", u"每次询问"}},
        {u"trustedOnly", {u"Trusted devices only", u"仅信任设备自动接收"}},
        {u"acceptAll", {u"Accept all automatically", u"全部自动接收"}},
        {u"requirePin", {u"Require PIN to receive", u"接收需要 PIN 码"}},
        {u"pinCode", {u"PIN code", u"PIN 码"}},
        {u"localSendCompat", {u"LocalSend compatibility", u"兼容 LocalSend 协议"}},
        {u"tlsFingerprint", {u"TLS fingerprint", u"本机加密指纹"}},
        {u"fingerprintCopied", {u"Full fingerprint copied", u"完整指纹已复制"}},
        {u"trustedSection", {u"Trusted devices", u"信任设备"}},
        {u"noTrustedTitle", {u"No trusted devices yet", u"暂无信任设备"}},
        {u"noTrustedMessage",
         {u"Choose \u201CAccept and trust this device\u201D when receiving files to add a device here.",
          u"接收文件时选择「接收并信任此设备」后会显示在这里。"}},
        {u"trustedDevice", {u"Trusted device", u"信任设备"}},
        {u"appSection", {u"App & Ecosystem", u"应用与生态"}},
        {u"appearance", {u"Appearance", u"外观"}},
        {u"aboutUpdates", {u"About & Updates", u"关于与更新"}},
        {u"nameLabel", {u"Name", u"名称"}},
        {u"save", {u"Save", u"保存"}},
        {u"nameEmpty", {u"Name cannot be empty", u"名称不能为空"}},
        {u"receivePin", {u"Receive PIN", u"接收 PIN 码"}},
        {u"pinTooShort", {u"At least 4 characters", u"至少 4 位"}},
    };
    return table;
}

} // namespace

// The reference leads either to the object given to set() or to the built-in English one. A caller
// that keeps it across a later set() goes on reading the earlier language.
const AppLocalizations &UiLanguage::texts() {
    // Static, so that the returned reference stays valid after the call.
    static const AppLocalizationsEn english;
    return currentTexts ? *currentTexts : english;
}

// Only the address is kept, so the object must outlive every later lookup. A temporary would be
// accepted by the const reference and leave a dangling pointer behind. A second call replaces the
// first, but no signal goes out, and QML treats the `chinese` property as constant, so bindings
// already evaluated keep their value.
void UiLanguage::set(const AppLocalizations &texts) {
    currentTexts = &texts;
}

// QML needs an invokable member that takes a QString; C++ code can call the static text() with a
// view and no object. The conversion to a view copies nothing, and the key outlives the call.
QString UiText::t(const QString &key) const {
    return text(key);
}

QString UiText::text(QStringView key) {
    // Finds the entry without inserting one on a miss, and the iterator then serves both the check
    // and the reading of the pair, so the key is hashed once.
    const auto found = labels().constFind(key);
    // Has to come before `found` is dereferenced, since the end iterator has no pair behind it. A
    // mistyped "sav" ends here and shows up as "sav" on the screen, which is easier to notice than
    // a blank label.
    if (found == labels().cend()) {
        qCWarning(lcUi) << "no label" << key;
        // Copies the characters, because the view may refer to a string that the caller drops
        // right after the call.
        return key.toString();
    }
    // Both literals are converted before the choice is made. For "save" the candidates are "Save"
    // and "保存", and the language is asked anew on each call and not remembered per label.
    return UiLanguage::texts().choose(QString::fromUtf16(found->english), QString::fromUtf16(found->chinese));
}

} // namespace ondrix::ui
