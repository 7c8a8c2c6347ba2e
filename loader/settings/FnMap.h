#pragma once
// The loader's copy of the module's configuration: 128 (function, value) pairs that keep their
// positions. Fn 0 marks an empty entry, 0xFF one to ignore.
#include <array>
#include <cstddef>
#include <cstdint>

struct TFnMapEntry {
    uint8_t Fn = 0;
    uint8_t Value = 0;
};

struct TFnMap {
    static constexpr int Size = 128;
    std::array<TFnMapEntry, Size> Entries{};

    TFnMapEntry &operator[](int i) { return Entries[size_t(i)]; }
    const TFnMapEntry &operator[](int i) const { return Entries[size_t(i)]; }
    void clearFns()
    {
        for (auto &e : Entries)
            e.Fn = 0;
    }
    void clearValues()
    {
        for (auto &e : Entries)
            e.Value = 0;
    }
    // Index of the first entry holding fn, or -1.
    int find(uint8_t fn) const
    {
        for (int i = 0; i < Size; ++i)
            if (Entries[size_t(i)].Fn == fn)
                return i;
        return -1;
    }
    bool has(uint8_t fn) const { return find(fn) >= 0; }
    // The first entry holding fn gets value; nothing when there is none.
    void SetMapValue(uint8_t fn, uint8_t value)
    {
        const int i = find(fn);
        if (i >= 0)
            Entries[size_t(i)].Value = value;
    }
    // Sets the mask only when none of its bits is set, clears it only when some is: a flag whose
    // bits are partly set keeps them as they are.
    void SetMapBits(uint8_t fn, uint8_t mask, bool on)
    {
        const int i = find(fn);
        if (i < 0)
            return;
        uint8_t &v = Entries[size_t(i)].Value;
        if (on && (v & mask) == 0)
            v = uint8_t(v | mask);
        else if (!on && (v & mask) != 0)
            v = uint8_t(v & ~mask);
    }
};
