/*
 * Holds the update page's texts for 21 languages in one constant object: 19 table rows, plus
 * Chinese and English as named members of their own. A locale goes through of(), which reduces it
 * to a language code, and then through resolve(), which leaves the lookup to the string set. A row
 * carries no language code, so only its position can tie it to a language; moving a row would show
 * its texts to users of another one. Within a row the texts are matched to fields by order alone,
 * and since all are QString, two swapped texts still compile.
 */
#include "zelvan/strings/update_strings.h"

#include "zelvan/strings/language.h"

namespace {

using S = ZelvanUpdateStrings;

// Fields in declaration order: title, checking, upToDate, size, whatsNew, retry, checkFailed, networkError.
const ZelvanStringSet<S> strings{
    .table = {{
        {u"التحقق من التحديثات"_qs, u"جارٍ التحقق من التحديثات…"_qs, u"أنت تستخدم أحدث إصدار"_qs, u"الحجم"_qs,
         u"ما الجديد"_qs, u"إعادة المحاولة"_qs, u"فشل التحقق من التحديثات، يرجى المحاولة مرة أخرى"_qs,
         u"الشبكة غير متاحة، يرجى المحاولة مرة أخرى"_qs},
        {u"Søg efter opdateringer"_qs, u"Søger efter opdateringer…"_qs, u"Du har den nyeste version"_qs,
         u"Størrelse"_qs, u"Nyheder"_qs, u"Prøv igen"_qs,
         u"Søgning efter opdateringer mislykkedes, prøv igen"_qs, u"Netværket kan ikke nås, prøv igen"_qs},
        {u"Nach Updates suchen"_qs, u"Suche nach Updates…"_qs, u"Du verwendest die neueste Version"_qs,
         u"Größe"_qs, u"Neuerungen"_qs, u"Erneut versuchen"_qs,
         u"Suche nach Updates fehlgeschlagen, bitte erneut versuchen"_qs,
         u"Netzwerk nicht erreichbar, bitte erneut versuchen"_qs},
        {u"Buscar actualizaciones"_qs, u"Buscando actualizaciones…"_qs, u"Tienes la versión más reciente"_qs,
         u"Tamaño"_qs, u"Novedades"_qs, u"Reintentar"_qs,
         u"No se pudo buscar actualizaciones, inténtalo de nuevo"_qs,
         u"Red no disponible, inténtalo de nuevo"_qs},
        {u"Tarkista päivitykset"_qs, u"Tarkistetaan päivityksiä…"_qs, u"Käytössäsi on uusin versio"_qs,
         u"Koko"_qs, u"Uutta"_qs, u"Yritä uudelleen"_qs,
         u"Päivitysten tarkistus epäonnistui, yritä uudelleen"_qs,
         u"Verkkoon ei saada yhteyttä, yritä uudelleen"_qs},
        {u"Rechercher des mises à jour"_qs, u"Recherche de mises à jour…"_qs,
         u"Vous utilisez la dernière version"_qs, u"Taille"_qs, u"Nouveautés"_qs, u"Réessayer"_qs,
         u"Échec de la recherche de mises à jour, veuillez réessayer"_qs,
         u"Réseau inaccessible, veuillez réessayer"_qs},
        {u"अपडेट जांचें"_qs, u"अपडेट जांचे जा रहे हैं…"_qs, u"आप नवीनतम संस्करण पर हैं"_qs, u"आकार"_qs, u"नया क्या है"_qs,
         u"फिर से प्रयास करें"_qs, u"अपडेट जांच विफल रही, कृपया फिर से प्रयास करें"_qs,
         u"नेटवर्क उपलब्ध नहीं है, कृपया फिर से प्रयास करें"_qs},
        {u"Periksa pembaruan"_qs, u"Memeriksa pembaruan…"_qs, u"Anda menggunakan versi terbaru"_qs,
         u"Ukuran"_qs, u"Yang baru"_qs, u"Coba lagi"_qs, u"Pemeriksaan pembaruan gagal, silakan coba lagi"_qs,
         u"Jaringan tidak terjangkau, silakan coba lagi"_qs},
        {u"Verifica aggiornamenti"_qs, u"Verifica degli aggiornamenti…"_qs,
         u"Stai usando la versione più recente"_qs, u"Dimensione"_qs, u"Novità"_qs, u"Riprova"_qs,
         u"Verifica degli aggiornamenti non riuscita, riprova"_qs, u"Rete non raggiungibile, riprova"_qs},
        {u"アップデートを確認"_qs, u"アップデートを確認しています…"_qs, u"最新バージョンです"_qs,
         u"サイズ"_qs, u"新機能"_qs, u"再試行"_qs,
         u"アップデートの確認に失敗しました。もう一度お試しください"_qs,
         u"ネットワークに接続できません。もう一度お試しください"_qs},
        {u"업데이트 확인"_qs, u"업데이트 확인 중…"_qs, u"최신 버전을 사용 중입니다"_qs, u"크기"_qs,
         u"새로운 기능"_qs, u"다시 시도"_qs, u"업데이트 확인에 실패했습니다. 다시 시도해 주세요"_qs,
         u"네트워크에 연결할 수 없습니다. 다시 시도해 주세요"_qs},
        {u"Se etter oppdateringer"_qs, u"Ser etter oppdateringer…"_qs, u"Du har den nyeste versjonen"_qs,
         u"Størrelse"_qs, u"Nyheter"_qs, u"Prøv igjen"_qs,
         u"Kunne ikke se etter oppdateringer, prøv igjen"_qs, u"Nettverket kan ikke nås, prøv igjen"_qs},
        {u"Controleren op updates"_qs, u"Controleren op updates…"_qs, u"Je gebruikt de nieuwste versie"_qs,
         u"Grootte"_qs, u"Wat is er nieuw"_qs, u"Opnieuw proberen"_qs,
         u"Controleren op updates mislukt, probeer het opnieuw"_qs,
         u"Netwerk niet bereikbaar, probeer het opnieuw"_qs},
        {u"Sprawdź aktualizacje"_qs, u"Sprawdzanie aktualizacji…"_qs, u"Używasz najnowszej wersji"_qs,
         u"Rozmiar"_qs, u"Co nowego"_qs, u"Spróbuj ponownie"_qs,
         u"Sprawdzanie aktualizacji nie powiodło się, spróbuj ponownie"_qs,
         u"Sieć jest niedostępna, spróbuj ponownie"_qs},
        {u"Verificar atualizações"_qs, u"Verificando atualizações…"_qs,
         u"Você está na versão mais recente"_qs, u"Tamanho"_qs, u"Novidades"_qs, u"Tentar novamente"_qs,
         u"Falha ao verificar atualizações, tente novamente"_qs, u"Rede indisponível, tente novamente"_qs},
        {u"Sök efter uppdateringar"_qs, u"Söker efter uppdateringar…"_qs, u"Du har den senaste versionen"_qs,
         u"Storlek"_qs, u"Nyheter"_qs, u"Försök igen"_qs,
         u"Det gick inte att söka efter uppdateringar, försök igen"_qs,
         u"Nätverket kan inte nås, försök igen"_qs},
        {u"ตรวจหาการอัปเดต"_qs, u"กำลังตรวจหาการอัปเดต…"_qs, u"คุณใช้เวอร์ชันล่าสุดแล้ว"_qs, u"ขนาด"_qs, u"มีอะไรใหม่"_qs,
         u"ลองอีกครั้ง"_qs, u"ตรวจหาการอัปเดตไม่สำเร็จ โปรดลองอีกครั้ง"_qs, u"เชื่อมต่อเครือข่ายไม่ได้ โปรดลองอีกครั้ง"_qs},
        {u"Güncellemeleri denetle"_qs, u"Güncellemeler denetleniyor…"_qs, u"En son sürümü kullanıyorsunuz"_qs,
         u"Boyut"_qs, u"Yenilikler"_qs, u"Yeniden dene"_qs,
         u"Güncelleme denetimi başarısız, lütfen yeniden deneyin"_qs,
         u"Ağa ulaşılamıyor, lütfen yeniden deneyin"_qs},
        {u"Kiểm tra cập nhật"_qs, u"Đang kiểm tra cập nhật…"_qs, u"Bạn đang dùng phiên bản mới nhất"_qs,
         u"Dung lượng"_qs, u"Có gì mới"_qs, u"Thử lại"_qs, u"Kiểm tra cập nhật thất bại, vui lòng thử lại"_qs,
         u"Không thể kết nối mạng, vui lòng thử lại"_qs},
    }},
    .chinese = {u"检查更新"_qs, u"正在检查更新…"_qs, u"当前已是最新版本"_qs, u"大小"_qs, u"更新内容"_qs,
                u"重试"_qs, u"检查更新失败，请稍后重试"_qs, u"网络不可达，请检查网络后重试"_qs},
    .english = {u"Check for updates"_qs, u"Checking for updates…"_qs, u"You are on the latest version"_qs,
                u"Size"_qs, u"What's new"_qs, u"Retry"_qs, u"Update check failed, please try again"_qs,
                u"Network unreachable, please try again"_qs},
};

} // namespace

// Does no matching of its own: the locale is first reduced to a code, so every choice of texts
// runs through resolve(). The default argument is evaluated at each call, so a call without
// arguments follows the default locale of that moment. A caller that stores the result, as
// ZelvanUpdatePageModel does in its constructor, keeps that language even if the default locale
// changes later. The page model uses the same zelvanStringsLanguage() for picking release notes,
// so a change to how it maps locales affects both the fixed texts and the notes.
const ZelvanUpdateStrings &ZelvanUpdateStrings::of(const QLocale &locale) {
    return resolve(zelvanStringsLanguage(locale));
}

// Takes a code that is already reduced, such as the one of() passes on, and does not shorten or
// otherwise adjust it here. The caller gets a reference and not a copy, and ZelvanUpdatePageModel
// keeps it as a member for its whole life, so the sets must stay static data that is never
// rebuilt. The table is a namespace-scope object filled during static initialization; a static
// object in another source file must not call this from its constructor, because the order between
// files is not fixed and the table might not be built yet.
const ZelvanUpdateStrings &ZelvanUpdateStrings::resolve(QStringView code) {
    return strings.resolve(code);
}
