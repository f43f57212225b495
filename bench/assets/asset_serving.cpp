// Asset serving: the scheme handler's lookup + decode over every embedded file, against plain
// brotli decoding of the same bytes, interleaved in the same run. Prints figures, asserts nothing.
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"
#include "shell/scheme_handler.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Reads the clock at the moment of the call, so the byte count has to be computed in an earlier
// statement for the work to fall inside the interval.
double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Finds each file through the source again instead of using the listed entry, so the baseline pays
// for a lookup by key as well as for the decoder.
std::size_t plain_decode_all(const shell::asset_source& source, std::span<const shell::embedded_file> files) {
    std::size_t bytes = 0;
    for (const auto& listed : files) {
        const auto* file = source.find(listed.key);
        // The decoder writes into a buffer of fixed size, so raw_size must be the full decoded
        // length. `written` goes in as the capacity and comes back as the number of bytes
        // produced.
        std::string out(file->raw_size, '\0');
        std::size_t written = out.size();
        BrotliDecoderDecompress(file->compressed.size(),
                                reinterpret_cast<const uint8_t*>(file->compressed.data()), &written,
                                reinterpret_cast<uint8_t*>(out.data()));
        bytes += written;
    }
    return bytes;
}

// Summing the body sizes gives the byte count for the rate and makes use of each response.
std::size_t serve_all(const shell::scheme_handler& handler, std::span<const shell::embedded_file> files) {
    std::size_t bytes = 0;
    for (const auto& file : files) bytes += handler.serve("app", file.key).body.size();
    return bytes;
}

// Takes its own copy because sorting reorders the values. The list must not be empty; with 15
// rounds it returns index 7, the eighth smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const auto files = quelt::generated::ui_files();
    const shell::embedded_asset_source source(files);
    const shell::scheme_handler handler(source, {{"/_app/immutable/"}, "/index.html"}, "app");

    std::size_t raw = 0, compressed = 0;
    for (const auto& file : files) {
        raw += file.raw_size;
        compressed += file.compressed.size();
    }

    constexpr int rounds = 15;
    std::vector<double> served_rates, plain_rates;
    serve_all(handler, files);  // warm caches before measuring
    for (int round = 0; round < rounds; ++round) {
        // Both sides are timed back to back within a round, so a slow spell of the machine tends
        // to touch both rates and not just one.
        auto start = clock_type::now();
        const double plain_bytes = static_cast<double>(plain_decode_all(source, files));
        plain_rates.push_back(plain_bytes / seconds_since(start));
        start = clock_type::now();
        const double served_bytes = static_cast<double>(serve_all(handler, files));
        served_rates.push_back(served_bytes / seconds_since(start));
    }
    const double served = median(served_rates), plain = median(plain_rates);

    // With an error code, file_size reports a missing binary without throwing, and the size line
    // is then left out.
    std::error_code failure;
    const auto binary = std::filesystem::file_size(QUELT_DESK_BINARY, failure);
    std::printf("embedded interface: %zu files, %.1f KiB compressed, %.1f KiB raw (ratio %.3f)\n",
                files.size(), compressed / 1024.0, raw / 1024.0,
                raw ? static_cast<double>(compressed) / raw : 0.0);
    if (!failure) std::printf("quelt-desk binary: %.1f MiB (%s)\n", binary / 1048576.0, QUELT_DESK_BINARY);
    std::printf("scheme handler (lookup + decode): %.1f MiB/s\n", served / 1048576.0);
    std::printf("baseline plain brotli decode:     %.1f MiB/s\n", plain / 1048576.0);
    // This is the ratio of the two medians, not the median of the per-round ratios.
    std::printf("ratio handler/baseline: %.3f (goal >= 0.9), median of %d interleaved rounds\n",
                served / plain, rounds);
    return 0;
}
