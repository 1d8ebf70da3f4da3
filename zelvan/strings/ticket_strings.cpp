/*
 * Supplies the wording for the feedback mailbox and its ticket threads in nineteen table languages
 * plus Chinese and English. Use goes in two steps: `of` or `resolve` picks one complete set, then
 * the caller reads its fields or lets statusLabel pick one by number. The fallback to English
 * works on whole sets, not on single texts, so a text left empty in a row is shown empty. Each set
 * lists fifteen texts by position, and a field added to the struct needs its text at the same
 * place in all 21 sets, which the compiler doesn't enforce.
 */
#include "zelvan/strings/ticket_strings.h"

#include "zelvan/strings/language.h"

namespace {

using S = ZelvanTicketStrings;

// Fields in declaration order: feedback, myFeedback, empty, newFeedback, pending, replied, replyHint,
// loadFailed, retry, closed, processing, closedNotice, attach, imageUploadFailed, imagePreview.
const ZelvanStringSet<S> strings{
    .table = {{
        {u"ملاحظات"_qs, u"ملاحظاتي"_qs, u"لا توجد ملاحظات بعد"_qs, u"ملاحظة جديدة"_qs, u"قيد الانتظار"_qs,
         u"تم الرد"_qs, u"أضف تفاصيل أو ردًا…"_qs, u"فشل التحميل، يرجى المحاولة مرة أخرى"_qs,
         u"إعادة المحاولة"_qs, u"مغلقة"_qs, u"قيد المعالجة"_qs,
         u"تم إغلاق هذه التذكرة. يرجى إرسال ملاحظة جديدة للمشكلات الجديدة."_qs, u"إرفاق"_qs,
         u"فشل رفع الصورة، يرجى المحاولة مرة أخرى"_qs, u"معاينة الصورة"_qs},
        {u"Feedback"_qs, u"Min feedback"_qs, u"Ingen feedback endnu"_qs, u"Ny feedback"_qs, u"Afventer"_qs,
         u"Besvaret"_qs, u"Tilføj detaljer eller svar…"_qs, u"Indlæsning mislykkedes, prøv igen"_qs,
         u"Prøv igen"_qs, u"Lukket"_qs, u"Under behandling"_qs,
         u"Denne sag er lukket. Send ny feedback ved nye problemer."_qs, u"Vedhæft"_qs,
         u"Upload af billede mislykkedes, prøv igen"_qs, u"Billedvisning"_qs},
        {u"Feedback"_qs, u"Mein Feedback"_qs, u"Noch kein Feedback"_qs, u"Neues Feedback"_qs, u"Offen"_qs,
         u"Beantwortet"_qs, u"Details ergänzen oder antworten…"_qs,
         u"Laden fehlgeschlagen, bitte erneut versuchen"_qs, u"Erneut versuchen"_qs, u"Geschlossen"_qs,
         u"In Bearbeitung"_qs,
         u"Dieses Ticket ist geschlossen. Bitte sende für neue Probleme neues Feedback."_qs, u"Anhängen"_qs,
         u"Hochladen des Bildes fehlgeschlagen, bitte erneut versuchen"_qs, u"Bildvorschau"_qs},
        {u"Comentarios"_qs, u"Mis comentarios"_qs, u"Aún no hay comentarios"_qs, u"Nuevo comentario"_qs,
         u"Pendiente"_qs, u"Respondido"_qs, u"Añade detalles o responde…"_qs,
         u"No se pudo cargar, inténtalo de nuevo"_qs, u"Reintentar"_qs, u"Cerrado"_qs, u"En proceso"_qs,
         u"Este ticket está cerrado. Envía un nuevo comentario para nuevos problemas."_qs, u"Adjuntar"_qs,
         u"No se pudo subir la imagen, inténtalo de nuevo"_qs, u"Vista previa de la imagen"_qs},
        {u"Palaute"_qs, u"Oma palaute"_qs, u"Ei vielä palautetta"_qs, u"Uusi palaute"_qs, u"Odottaa"_qs,
         u"Vastattu"_qs, u"Lisää tietoja tai vastaa…"_qs, u"Lataus epäonnistui, yritä uudelleen"_qs,
         u"Yritä uudelleen"_qs, u"Suljettu"_qs, u"Käsittelyssä"_qs,
         u"Tämä tiketti on suljettu. Lähetä uusi palaute uusista ongelmista."_qs, u"Liitä"_qs,
         u"Kuvan lataus epäonnistui, yritä uudelleen"_qs, u"Kuvan esikatselu"_qs},
        {u"Commentaires"_qs, u"Mes commentaires"_qs, u"Aucun commentaire pour l'instant"_qs,
         u"Nouveau commentaire"_qs, u"En attente"_qs, u"Répondu"_qs, u"Ajoutez des détails ou répondez…"_qs,
         u"Échec du chargement, veuillez réessayer"_qs, u"Réessayer"_qs, u"Fermé"_qs, u"En cours"_qs,
         u"Ce ticket est fermé. Veuillez envoyer un nouveau commentaire pour tout nouveau problème."_qs,
         u"Joindre"_qs, u"Échec de l'envoi de l'image, veuillez réessayer"_qs, u"Aperçu de l'image"_qs},
        {u"प्रतिक्रिया"_qs, u"मेरी प्रतिक्रिया"_qs, u"अभी तक कोई प्रतिक्रिया नहीं"_qs, u"नई प्रतिक्रिया"_qs, u"लंबित"_qs,
         u"उत्तर दिया गया"_qs, u"विवरण जोड़ें या उत्तर दें…"_qs, u"लोड विफल रहा, कृपया फिर से प्रयास करें"_qs,
         u"फिर से प्रयास करें"_qs, u"बंद"_qs, u"प्रक्रिया में"_qs,
         u"यह टिकट बंद है। नई समस्याओं के लिए कृपया नई प्रतिक्रिया भेजें।"_qs, u"संलग्न करें"_qs,
         u"छवि अपलोड विफल रहा, कृपया फिर से प्रयास करें"_qs, u"छवि पूर्वावलोकन"_qs},
        {u"Masukan"_qs, u"Masukan saya"_qs, u"Belum ada masukan"_qs, u"Masukan baru"_qs, u"Menunggu"_qs,
         u"Dibalas"_qs, u"Tambahkan detail atau balas…"_qs, u"Gagal memuat, silakan coba lagi"_qs,
         u"Coba lagi"_qs, u"Ditutup"_qs, u"Diproses"_qs,
         u"Tiket ini sudah ditutup. Kirim masukan baru untuk masalah baru."_qs, u"Lampirkan"_qs,
         u"Gagal mengunggah gambar, silakan coba lagi"_qs, u"Pratinjau gambar"_qs},
        {u"Feedback"_qs, u"I miei feedback"_qs, u"Nessun feedback"_qs, u"Nuovo feedback"_qs, u"In attesa"_qs,
         u"Risposto"_qs, u"Aggiungi dettagli o rispondi…"_qs, u"Caricamento non riuscito, riprova"_qs,
         u"Riprova"_qs, u"Chiuso"_qs, u"In lavorazione"_qs,
         u"Questo ticket è chiuso. Invia un nuovo feedback per nuovi problemi."_qs, u"Allega"_qs,
         u"Caricamento dell'immagine non riuscito, riprova"_qs, u"Anteprima immagine"_qs},
        {u"フィードバック"_qs, u"マイフィードバック"_qs, u"フィードバックはまだありません"_qs,
         u"新しいフィードバック"_qs, u"未対応"_qs, u"返信あり"_qs, u"詳細の追加または返信…"_qs,
         u"読み込みに失敗しました。もう一度お試しください"_qs, u"再試行"_qs, u"終了"_qs, u"対応中"_qs,
         u"このチケットは終了しました。新しい問題は新しいフィードバックで送信してください。"_qs, u"添付"_qs,
         u"画像のアップロードに失敗しました。もう一度お試しください"_qs, u"画像プレビュー"_qs},
        {u"피드백"_qs, u"내 피드백"_qs, u"아직 피드백이 없습니다"_qs, u"새 피드백"_qs, u"대기 중"_qs,
         u"답변 완료"_qs, u"내용을 추가하거나 답장하세요…"_qs,
         u"불러오기에 실패했습니다. 다시 시도해 주세요"_qs, u"다시 시도"_qs, u"종료됨"_qs, u"처리 중"_qs,
         u"이 티켓은 종료되었습니다. 새로운 문제는 새 피드백으로 보내 주세요."_qs, u"첨부"_qs,
         u"이미지 업로드에 실패했습니다. 다시 시도해 주세요"_qs, u"이미지 미리보기"_qs},
        {u"Tilbakemelding"_qs, u"Mine tilbakemeldinger"_qs, u"Ingen tilbakemeldinger ennå"_qs,
         u"Ny tilbakemelding"_qs, u"Venter"_qs, u"Besvart"_qs, u"Legg til detaljer eller svar…"_qs,
         u"Lasting mislyktes, prøv igjen"_qs, u"Prøv igjen"_qs, u"Lukket"_qs, u"Under behandling"_qs,
         u"Denne saken er lukket. Send en ny tilbakemelding for nye problemer."_qs, u"Legg ved"_qs,
         u"Opplasting av bilde mislyktes, prøv igjen"_qs, u"Forhåndsvisning av bilde"_qs},
        {u"Feedback"_qs, u"Mijn feedback"_qs, u"Nog geen feedback"_qs, u"Nieuwe feedback"_qs,
         u"In afwachting"_qs, u"Beantwoord"_qs, u"Voeg details toe of reageer…"_qs,
         u"Laden mislukt, probeer het opnieuw"_qs, u"Opnieuw proberen"_qs, u"Gesloten"_qs,
         u"In behandeling"_qs, u"Dit ticket is gesloten. Stuur nieuwe feedback voor nieuwe problemen."_qs,
         u"Bijvoegen"_qs, u"Uploaden van afbeelding mislukt, probeer het opnieuw"_qs,
         u"Afbeeldingsvoorbeeld"_qs},
        {u"Opinie"_qs, u"Moje opinie"_qs, u"Brak opinii"_qs, u"Nowa opinia"_qs, u"Oczekuje"_qs,
         u"Odpowiedziano"_qs, u"Dodaj szczegóły lub odpowiedz…"_qs,
         u"Ładowanie nie powiodło się, spróbuj ponownie"_qs, u"Spróbuj ponownie"_qs, u"Zamknięte"_qs,
         u"W trakcie"_qs, u"To zgłoszenie jest zamknięte. W sprawie nowych problemów wyślij nową opinię."_qs,
         u"Załącz"_qs, u"Przesyłanie obrazu nie powiodło się, spróbuj ponownie"_qs, u"Podgląd obrazu"_qs},
        {u"Feedback"_qs, u"Meus feedbacks"_qs, u"Nenhum feedback ainda"_qs, u"Novo feedback"_qs,
         u"Pendente"_qs, u"Respondido"_qs, u"Adicione detalhes ou responda…"_qs,
         u"Falha ao carregar, tente novamente"_qs, u"Tentar novamente"_qs, u"Fechado"_qs, u"Em andamento"_qs,
         u"Este ticket está fechado. Envie um novo feedback para novos problemas."_qs, u"Anexar"_qs,
         u"Falha ao enviar a imagem, tente novamente"_qs, u"Visualização da imagem"_qs},
        {u"Feedback"_qs, u"Min feedback"_qs, u"Ingen feedback ännu"_qs, u"Ny feedback"_qs, u"Väntar"_qs,
         u"Besvarad"_qs, u"Lägg till detaljer eller svara…"_qs, u"Det gick inte att läsa in, försök igen"_qs,
         u"Försök igen"_qs, u"Stängd"_qs, u"Behandlas"_qs,
         u"Det här ärendet är stängt. Skicka ny feedback för nya problem."_qs, u"Bifoga"_qs,
         u"Det gick inte att ladda upp bilden, försök igen"_qs, u"Förhandsgranskning av bild"_qs},
        {u"ความคิดเห็น"_qs, u"ความคิดเห็นของฉัน"_qs, u"ยังไม่มีความคิดเห็น"_qs, u"ความคิดเห็นใหม่"_qs, u"รอดำเนินการ"_qs,
         u"ตอบกลับแล้ว"_qs, u"เพิ่มรายละเอียดหรือตอบกลับ…"_qs, u"โหลดไม่สำเร็จ โปรดลองอีกครั้ง"_qs, u"ลองอีกครั้ง"_qs,
         u"ปิดแล้ว"_qs, u"กำลังดำเนินการ"_qs, u"ตั๋วนี้ปิดแล้ว โปรดส่งความคิดเห็นใหม่สำหรับปัญหาใหม่"_qs, u"แนบ"_qs,
         u"อัปโหลดรูปภาพไม่สำเร็จ โปรดลองอีกครั้ง"_qs, u"ดูตัวอย่างรูปภาพ"_qs},
        {u"Geri bildirim"_qs, u"Geri bildirimlerim"_qs, u"Henüz geri bildirim yok"_qs,
         u"Yeni geri bildirim"_qs, u"Bekliyor"_qs, u"Yanıtlandı"_qs, u"Ayrıntı ekleyin veya yanıtlayın…"_qs,
         u"Yüklenemedi, lütfen yeniden deneyin"_qs, u"Yeniden dene"_qs, u"Kapatıldı"_qs, u"İşleniyor"_qs,
         u"Bu kayıt kapatıldı. Yeni sorunlar için lütfen yeni geri bildirim gönderin."_qs, u"Ekle"_qs,
         u"Görsel yüklenemedi, lütfen yeniden deneyin"_qs, u"Görsel önizleme"_qs},
        {u"Phản hồi"_qs, u"Phản hồi của tôi"_qs, u"Chưa có phản hồi nào"_qs, u"Phản hồi mới"_qs,
         u"Đang chờ"_qs, u"Đã trả lời"_qs, u"Thêm chi tiết hoặc trả lời…"_qs,
         u"Tải thất bại, vui lòng thử lại"_qs, u"Thử lại"_qs, u"Đã đóng"_qs, u"Đang xử lý"_qs,
         u"Yêu cầu này đã đóng. Vui lòng gửi phản hồi mới cho vấn đề mới."_qs, u"Đính kèm"_qs,
         u"Tải ảnh lên thất bại, vui lòng thử lại"_qs, u"Xem trước ảnh"_qs},
    }},
    .chinese = {u"反馈问题"_qs, u"我的反馈"_qs, u"还没有反馈记录"_qs, u"新反馈"_qs, u"待处理"_qs,
                u"已回复"_qs, u"补充说明或回复…"_qs, u"加载失败，请稍后重试"_qs, u"重试"_qs, u"已关闭"_qs,
                u"处理中"_qs, u"工单已关闭，如有新问题请提交新的反馈"_qs, u"附图"_qs,
                u"图片上传失败，请重试"_qs, u"图片预览"_qs},
    .english = {u"Feedback"_qs, u"My feedback"_qs, u"No feedback yet"_qs, u"New feedback"_qs, u"Pending"_qs,
                u"Replied"_qs, u"Add details or reply…"_qs, u"Load failed, please try again"_qs, u"Retry"_qs,
                u"Closed"_qs, u"Processing"_qs,
                u"This ticket is closed. Please submit new feedback for new issues."_qs, u"Attach"_qs,
                u"Image upload failed, please retry"_qs, u"Image preview"_qs},
};

} // namespace

// Turns a ticket's numeric status into the short label of the set it is called on, so number and
// language stay independent: status 2 gives "Lukket" from the Danish set and "Closed" from the
// English one. The numbers are not field positions; `closed` is the tenth field and `processing`
// the eleventh, so reordering the fields leaves this mapping intact as long as the texts move with
// them. The result is a QString by value that shares its data with the set, which makes calling it
// for each row of a list cheap.
QString ZelvanTicketStrings::statusLabel(int status) const {
    switch (status) {
    // The numbers are written out here as literals, so whatever supplies the status has to keep to
    // the same numbering; a renumbering there would show wrong labels without any error.
    case 1:
        return replied;
    // Gives only the short label, "Closed" in English. The full sentence telling the user to
    // submit new feedback is the separate field `closedNotice`, which a caller reads directly.
    case 2:
        return closed;
    // Kept apart from the default because the two texts differ in every set: German has "In
    // Bearbeitung" here and "Offen" for a pending ticket.
    case 3:
        return processing;
    // Status 0 has no case of its own and lands here together with negative numbers and values
    // from 4 up. A status added later is therefore shown as pending, with nothing reported, until
    // it gets a case above and, if its wording is new, a field with a text in each set.
    default:
        return pending;
    }
}

// With no argument it uses the default locale at the moment of the call, so texts already taken
// from a set don't change when the application switches its locale; fetch the set again and
// refresh what shows it. Keeping the returned reference costs nothing, since it points to a
// constant object that stays in place until the program exits.
const ZelvanTicketStrings &ZelvanTicketStrings::of(const QLocale &locale) {
    // For fr_CA the code is "fr", found at index 5, and the sixth row, starting with
    // "Commentaires", is returned. Norwegian Bokmål gives "nb" and has a row, while Nynorsk gives
    // "nn", has none and gets English. The temporary code string dies at the end of this
    // statement, which does no harm because the result refers to the table and not to the code.
    return resolve(zelvanStringsLanguage(locale));
}

// Meant for callers that already hold a plain code such as "ko" or "zh". A full locale name like
// "ko_KR" matches nothing and gives English, so pass those through `of` as a QLocale. No failure
// is signalled for an unknown code; a caller that must tell real English from the fallback has to
// check the code itself.
const ZelvanTicketStrings &ZelvanTicketStrings::resolve(QStringView code) {
    // The name `strings` also exists in the feedback form's source file; the unnamed namespaces
    // keep the two tables apart, so each resolve searches its own. The search compares at most
    // nineteen short codes, so no cache is needed. Like any namespace-scope object built at
    // startup, the table might not be ready for a call made from another file's static
    // initializer.
    return strings.resolve(code);
}
