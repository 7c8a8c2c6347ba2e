#pragma once
// A test parameter printed into CTest's test name: readable and the same on every build (a
// struct without PrintTo prints its raw memory, which differs per run), and free of the
// characters CTest's lists and scripts treat specially.
#include <ostream>
#include <string>
#include <string_view>

inline std::string PrintableParam(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            std::string_view(" .,:+-_/<>=!?()").find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
