/*
 * Wraps the one-shot brotli calls and reports failures as results. Decoding demands exactly the
 * recorded size; encoding starts from a worst-case buffer and trims it.
 */
#include "shell/brotli.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace shell {

result<std::string> brotli_decode(std::string_view compressed, std::size_t raw_size) {
    std::string out(raw_size, '\0');
    // Goes in as the buffer's capacity and comes back as the count of decoded bytes.
    std::size_t written = raw_size;
    const auto status =
        BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const uint8_t*>(compressed.data()),
                                &written, reinterpret_cast<uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS)
        return make_error("brotli data is corrupt or larger than recorded");
    // Without this test, 90 bytes decoded for a recorded 100 would be returned with 10 zero bytes
    // at the end.
    if (written != raw_size) return make_error("brotli data is shorter than recorded");
    return out;
}

result<std::string> brotli_encode(std::string_view raw, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()), '\0');
    std::size_t written = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &written,
                               reinterpret_cast<uint8_t*>(out.data())))
        return make_error("brotli compression failed");
    // written now holds the compressed length; the unused rest of the buffer is cut off.
    out.resize(written);
    return out;
}

}  // namespace shell
