/*
 * Holds the feedback form's texts in memory and hands out references to whole sets, so a caller
 * picks a language once and then reads plain fields. `of` turns a locale into a code and passes it
 * to `resolve`, which searches `strings`. Row i of the table belongs to zelvanTableLanguages[i],
 * and a text belongs to its field by position alone. Since the fields are all QString, two swapped
 * texts or rows still compile and show up only as wrong wording, and a text left out shifts the
 * later ones and leaves the last field empty.
 */
#include "zelvan/strings/feedback_strings.h"

#include "zelvan/strings/language.h"

namespace {

using S = ZelvanFeedbackStrings;

// Fields in declaration order: composeTitle, type, bug, suggestion, other, details, detailsHint, contact,
// submit, submitted, emptyMessage, submitFailed, networkError, cancel.
const ZelvanStringSet<S> strings{
    .table = {{
        {u"إرسال ملاحظات"_qs, u"النوع"_qs, u"خلل"_qs, u"اقتراح"_qs, u"أخرى"_qs, u"التفاصيل"_qs,
         u"صف الخلل أو الاقتراح"_qs, u"وسيلة التواصل (اختياري)"_qs, u"إرسال"_qs,
         u"تم الإرسال، شكرًا على ملاحظاتك"_qs, u"يرجى وصف المشكلة"_qs,
         u"فشل الإرسال، يرجى المحاولة مرة أخرى"_qs, u"الشبكة غير متاحة، يرجى المحاولة مرة أخرى"_qs,
         u"إلغاء"_qs},
        {u"Send feedback"_qs, u"Type"_qs, u"Fejl"_qs, u"Forslag"_qs, u"Andet"_qs, u"Detaljer"_qs,
         u"Beskriv fejlen eller forslaget"_qs, u"Kontakt (valgfrit)"_qs, u"Send"_qs,
         u"Sendt, tak for din feedback"_qs, u"Beskriv venligst problemet"_qs,
         u"Afsendelse mislykkedes, prøv igen"_qs, u"Netværket kan ikke nås, prøv igen"_qs, u"Annuller"_qs},
        {u"Feedback senden"_qs, u"Art"_qs, u"Fehler"_qs, u"Vorschlag"_qs, u"Sonstiges"_qs, u"Details"_qs,
         u"Beschreibe den Fehler oder Vorschlag"_qs, u"Kontakt (optional)"_qs, u"Senden"_qs,
         u"Gesendet, danke für dein Feedback"_qs, u"Bitte beschreibe das Problem"_qs,
         u"Senden fehlgeschlagen, bitte erneut versuchen"_qs,
         u"Netzwerk nicht erreichbar, bitte erneut versuchen"_qs, u"Abbrechen"_qs},
        {u"Enviar comentarios"_qs, u"Tipo"_qs, u"Error"_qs, u"Sugerencia"_qs, u"Otro"_qs, u"Detalles"_qs,
         u"Describe el error o la sugerencia"_qs, u"Contacto (opcional)"_qs, u"Enviar"_qs,
         u"Enviado, gracias por tus comentarios"_qs, u"Describe el problema"_qs,
         u"No se pudo enviar, inténtalo de nuevo"_qs, u"Red no disponible, inténtalo de nuevo"_qs,
         u"Cancelar"_qs},
        {u"Lähetä palautetta"_qs, u"Tyyppi"_qs, u"Virhe"_qs, u"Ehdotus"_qs, u"Muu"_qs, u"Tiedot"_qs,
         u"Kuvaile virhe tai ehdotus"_qs, u"Yhteystieto (valinnainen)"_qs, u"Lähetä"_qs,
         u"Lähetetty, kiitos palautteesta"_qs, u"Kuvaile ongelma"_qs,
         u"Lähetys epäonnistui, yritä uudelleen"_qs, u"Verkkoon ei saada yhteyttä, yritä uudelleen"_qs,
         u"Peruuta"_qs},
        {u"Envoyer un commentaire"_qs, u"Type"_qs, u"Bug"_qs, u"Suggestion"_qs, u"Autre"_qs, u"Détails"_qs,
         u"Décrivez le bug ou la suggestion"_qs, u"Contact (facultatif)"_qs, u"Envoyer"_qs,
         u"Envoyé, merci pour votre retour"_qs, u"Veuillez décrire le problème"_qs,
         u"Échec de l'envoi, veuillez réessayer"_qs, u"Réseau inaccessible, veuillez réessayer"_qs,
         u"Annuler"_qs},
        {u"प्रतिक्रिया भेजें"_qs, u"प्रकार"_qs, u"बग"_qs, u"सुझाव"_qs, u"अन्य"_qs, u"विवरण"_qs,
         u"बग या सुझाव का वर्णन करें"_qs, u"संपर्क (वैकल्पिक)"_qs, u"सबमिट करें"_qs,
         u"भेज दिया गया, प्रतिक्रिया के लिए धन्यवाद"_qs, u"कृपया समस्या का वर्णन करें"_qs,
         u"सबमिट विफल रहा, कृपया फिर से प्रयास करें"_qs, u"नेटवर्क उपलब्ध नहीं है, कृपया फिर से प्रयास करें"_qs,
         u"रद्द करें"_qs},
        {u"Kirim masukan"_qs, u"Jenis"_qs, u"Bug"_qs, u"Saran"_qs, u"Lainnya"_qs, u"Detail"_qs,
         u"Jelaskan bug atau saran Anda"_qs, u"Kontak (opsional)"_qs, u"Kirim"_qs,
         u"Terkirim, terima kasih atas masukannya"_qs, u"Silakan jelaskan masalahnya"_qs,
         u"Gagal mengirim, silakan coba lagi"_qs, u"Jaringan tidak terjangkau, silakan coba lagi"_qs,
         u"Batal"_qs},
        {u"Invia feedback"_qs, u"Tipo"_qs, u"Bug"_qs, u"Suggerimento"_qs, u"Altro"_qs, u"Dettagli"_qs,
         u"Descrivi il bug o il suggerimento"_qs, u"Contatto (facoltativo)"_qs, u"Invia"_qs,
         u"Inviato, grazie per il feedback"_qs, u"Descrivi il problema"_qs, u"Invio non riuscito, riprova"_qs,
         u"Rete non raggiungibile, riprova"_qs, u"Annulla"_qs},
        {u"フィードバックを送信"_qs, u"種類"_qs, u"不具合"_qs, u"提案"_qs, u"その他"_qs, u"詳細"_qs,
         u"不具合や提案の内容を入力してください"_qs, u"連絡先（任意）"_qs, u"送信"_qs,
         u"送信しました。フィードバックありがとうございます"_qs, u"内容を入力してください"_qs,
         u"送信に失敗しました。もう一度お試しください"_qs,
         u"ネットワークに接続できません。もう一度お試しください"_qs, u"キャンセル"_qs},
        {u"피드백 보내기"_qs, u"유형"_qs, u"버그"_qs, u"제안"_qs, u"기타"_qs, u"세부 내용"_qs,
         u"버그나 제안을 설명해 주세요"_qs, u"연락처 (선택)"_qs, u"제출"_qs,
         u"전송했습니다. 피드백 감사합니다"_qs, u"문제를 설명해 주세요"_qs,
         u"제출에 실패했습니다. 다시 시도해 주세요"_qs,
         u"네트워크에 연결할 수 없습니다. 다시 시도해 주세요"_qs, u"취소"_qs},
        {u"Send tilbakemelding"_qs, u"Type"_qs, u"Feil"_qs, u"Forslag"_qs, u"Annet"_qs, u"Detaljer"_qs,
         u"Beskriv feilen eller forslaget"_qs, u"Kontakt (valgfritt)"_qs, u"Send"_qs,
         u"Sendt, takk for tilbakemeldingen"_qs, u"Beskriv problemet"_qs, u"Sending mislyktes, prøv igjen"_qs,
         u"Nettverket kan ikke nås, prøv igjen"_qs, u"Avbryt"_qs},
        {u"Feedback sturen"_qs, u"Type"_qs, u"Bug"_qs, u"Suggestie"_qs, u"Overig"_qs, u"Details"_qs,
         u"Beschrijf de bug of suggestie"_qs, u"Contact (optioneel)"_qs, u"Versturen"_qs,
         u"Verstuurd, bedankt voor je feedback"_qs, u"Beschrijf het probleem"_qs,
         u"Versturen mislukt, probeer het opnieuw"_qs, u"Netwerk niet bereikbaar, probeer het opnieuw"_qs,
         u"Annuleren"_qs},
        {u"Wyślij opinię"_qs, u"Typ"_qs, u"Błąd"_qs, u"Sugestia"_qs, u"Inne"_qs, u"Szczegóły"_qs,
         u"Opisz błąd lub sugestię"_qs, u"Kontakt (opcjonalnie)"_qs, u"Wyślij"_qs,
         u"Wysłano, dziękujemy za opinię"_qs, u"Opisz problem"_qs,
         u"Wysyłanie nie powiodło się, spróbuj ponownie"_qs, u"Sieć jest niedostępna, spróbuj ponownie"_qs,
         u"Anuluj"_qs},
        {u"Enviar feedback"_qs, u"Tipo"_qs, u"Erro"_qs, u"Sugestão"_qs, u"Outro"_qs, u"Detalhes"_qs,
         u"Descreva o erro ou a sugestão"_qs, u"Contato (opcional)"_qs, u"Enviar"_qs,
         u"Enviado, obrigado pelo feedback"_qs, u"Descreva o problema"_qs,
         u"Falha ao enviar, tente novamente"_qs, u"Rede indisponível, tente novamente"_qs, u"Cancelar"_qs},
        {u"Skicka feedback"_qs, u"Typ"_qs, u"Fel"_qs, u"Förslag"_qs, u"Övrigt"_qs, u"Detaljer"_qs,
         u"Beskriv felet eller förslaget"_qs, u"Kontakt (valfritt)"_qs, u"Skicka"_qs,
         u"Skickat, tack för din feedback"_qs, u"Beskriv problemet"_qs,
         u"Det gick inte att skicka, försök igen"_qs, u"Nätverket kan inte nås, försök igen"_qs,
         u"Avbryt"_qs},
        {u"ส่งความคิดเห็น"_qs, u"ประเภท"_qs, u"ข้อบกพร่อง"_qs, u"ข้อเสนอแนะ"_qs, u"อื่นๆ"_qs, u"รายละเอียด"_qs,
         u"อธิบายข้อบกพร่องหรือข้อเสนอแนะ"_qs, u"ช่องทางติดต่อ (ไม่บังคับ)"_qs, u"ส่ง"_qs,
         u"ส่งแล้ว ขอบคุณสำหรับความคิดเห็น"_qs, u"โปรดอธิบายปัญหา"_qs, u"ส่งไม่สำเร็จ โปรดลองอีกครั้ง"_qs,
         u"เชื่อมต่อเครือข่ายไม่ได้ โปรดลองอีกครั้ง"_qs, u"ยกเลิก"_qs},
        {u"Geri bildirim gönder"_qs, u"Tür"_qs, u"Hata"_qs, u"Öneri"_qs, u"Diğer"_qs, u"Ayrıntılar"_qs,
         u"Hatayı veya öneriyi açıklayın"_qs, u"İletişim (isteğe bağlı)"_qs, u"Gönder"_qs,
         u"Gönderildi, geri bildiriminiz için teşekkürler"_qs, u"Lütfen sorunu açıklayın"_qs,
         u"Gönderilemedi, lütfen yeniden deneyin"_qs, u"Ağa ulaşılamıyor, lütfen yeniden deneyin"_qs,
         u"İptal"_qs},
        {u"Gửi phản hồi"_qs, u"Loại"_qs, u"Lỗi"_qs, u"Góp ý"_qs, u"Khác"_qs, u"Chi tiết"_qs,
         u"Mô tả lỗi hoặc góp ý của bạn"_qs, u"Liên hệ (không bắt buộc)"_qs, u"Gửi"_qs,
         u"Đã gửi, cảm ơn phản hồi của bạn"_qs, u"Vui lòng mô tả vấn đề"_qs,
         u"Gửi thất bại, vui lòng thử lại"_qs, u"Không thể kết nối mạng, vui lòng thử lại"_qs, u"Hủy"_qs},
    }},
    .chinese = {u"问题反馈"_qs, u"类型"_qs, u"问题"_qs, u"建议"_qs, u"其他"_qs, u"反馈内容"_qs,
                u"描述你遇到的问题或建议，可附截图"_qs, u"联系方式（选填）"_qs, u"提交"_qs,
                u"已提交，感谢反馈"_qs, u"请填写反馈内容"_qs, u"提交失败，请稍后重试"_qs,
                u"网络不可达，请检查网络后重试"_qs, u"取消"_qs},
    .english = {u"Send feedback"_qs, u"Type"_qs, u"Bug"_qs, u"Suggestion"_qs, u"Other"_qs, u"Details"_qs,
                u"Describe the bug or suggestion"_qs, u"Contact (optional)"_qs, u"Submit"_qs,
                u"Sent, thanks for the feedback"_qs, u"Please describe the issue"_qs,
                u"Submit failed, please try again"_qs, u"Network unreachable, please try again"_qs,
                u"Cancel"_qs},
};

} // namespace

// Reads the texts of the set it is called on, so the language is settled by whoever chose the set:
// "bug" gives "Fehler" from the German set and "Bug" from the English one. The comparison is exact
// and case-sensitive, so the argument has to be the raw category key, not a name already
// translated. Without Q_INVOKABLE the method is open to C++ callers only; the meta-object exposes
// just the properties.
QString ZelvanFeedbackStrings::categoryName(const QString &category) const {
    // The keys compared here are fixed identifiers and stay the same in every language; only the
    // returned field is translated.
    if (category == u"bug")
        return bug;
    if (category == u"suggestion")
        return suggestion;
    // "other" is a key of its own and not the fallback: an unknown category doesn't get this name.
    if (category == u"other")
        return other;
    // A category such as "billing" is shown as it came, and an empty one stays empty, so a new
    // category stays readable before it has a field. Giving it a translated name takes a new field
    // and property, a text at the same position in all 21 sets and a branch here.
    return category;
}

// The default argument is evaluated at each call, so `of()` follows the latest
// QLocale::setDefault, while a reference or copy taken earlier keeps its old language. A caller
// that lets the user switch languages has to call this again. The reference points into `strings`,
// which lives until static objects are destroyed at exit, so callers neither own nor free it.
const ZelvanFeedbackStrings &ZelvanFeedbackStrings::of(const QLocale &locale) {
    // Region and script drop out in zelvanStringsLanguage: de_AT becomes "de", the third code, and
    // gets the third row, which starts with "Feedback senden". In the same way pt_PT and pt_BR
    // share one Portuguese set, and zh_TW gets the same Chinese set as zh_CN.
    return resolve(zelvanStringsLanguage(locale));
}

// Takes the code as it is, with no case folding and no replacement of deprecated subtags, which
// happens only on the way through `of`. "DE", "de-AT" and "in" therefore all end at English, as
// does an empty code. The view is read only during the call, so a temporary string may be passed.
const ZelvanFeedbackStrings &ZelvanFeedbackStrings::resolve(QStringView code) {
    // `strings` is a namespace-scope object with QString members, so a call from another file's
    // static initializer might run before it is built. For "ja" the search stops at index 9 and
    // returns the row that starts with "フィードバックを送信".
    return strings.resolve(code);
}
