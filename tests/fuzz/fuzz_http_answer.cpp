// The client's reading of an answer, as a peer can shape it: the first two bytes seed where the input is split
// into the pieces that arrive one by one; the rest is what the peer sends before it hangs up.

#include "fuzz_support.h"
#include "zelvan_transfer/engine/http/http_answer_reader.h"

using namespace transfer;

namespace {

constexpr qint64 kMaxBody = 4096;

void checkAnswer(const HttpAnswerReader &reader) {
    const HttpClientResponse response = reader.response();
    FUZZ_CHECK(response.status / 100 != 1);
    FUZZ_CHECK(response.body.size() <= kMaxBody);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    unsigned seed = data[0] << 8 | data[1];
    const QByteArrayView input = fuzz::bytes(data + 2, size - 2);
    HttpAnswerReader reader(kMaxBody);
    try {
        for (qsizetype at = 0; at < input.size();) {
            seed = seed * 1103515245u + 12345u;
            const qsizetype piece = seed % 3 == 0 ? input.size() - at : qsizetype(1 + (seed >> 8) % 64);
            if (reader.read(input.sliced(at, std::min(piece, input.size() - at)))) {
                checkAnswer(reader);
                return 0;
            }
            at += piece;
        }
        if (reader.readEnd())
            checkAnswer(reader);
    } catch (const HttpProtocolError &) {
    }
    return 0;
}
