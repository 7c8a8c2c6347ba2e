// Smoke driver for fuzz targets when libFuzzer is not available: a fixed number of
// pseudo-random inputs of varied length, plus the empty input, through the target.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::mt19937 rng(12345);
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::vector<uint8_t> buf;
    for (int i = 0; i < runs; ++i) {
        const size_t len = rng() % (i % 10 == 0 ? 4096 : 256);
        buf.resize(len);
        for (auto &b : buf) {
            // Mostly printable text with separators, sometimes any byte.
            const unsigned r = rng();
            static const char alphabet[] = "0123456789ABCDEFabcdef\t\r\n;=[]\\ .,-+FNx";
            b = (i % 3 == 0) ? uint8_t(r) : uint8_t(alphabet[r % (sizeof alphabet - 1)]);
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    return 0;
}
