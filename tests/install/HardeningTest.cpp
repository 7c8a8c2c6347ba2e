// The programs as built carry the distribution's hardening, read from their ELF headers: a
// position-independent executable, relocations read-only and bound at start, a stack that does
// not execute, the stack protector; and the build's flags fortify libc calls.
#include <QFile>
#include <QSet>
#include <QString>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

namespace {

// stackExecutable starts true, so a binary without a PT_GNU_STACK header counts as having an
// executable stack. When error is non-empty, the other fields carry no findings.
struct ElfFacts {
    QString error;
    bool dynamicExecutable = false, pieFlag = false, relro = false, bindNow = false, stackExecutable = true;
    QSet<QByteArray> importedSymbols;
};

// Checks offset against the size first and then the remaining bytes, never offset+sizeof(T), so a
// huge offset from a header cannot wrap around. Example: 100 bytes, offset 96, 8-byte T gives 4 <
// 8, so it returns false. memcpy copies into an aligned local whatever the offset.
template <class T>
bool At(const QByteArray &bytes, quint64 offset, T *out)
{
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T))
        return false;
    std::memcpy(out, bytes.constData() + offset, sizeof(T));
    return true;
}

ElfFacts ReadElf(const QString &path)
{
    ElfFacts facts;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        facts.error = path + ": " + f.errorString();
        return facts;
    }
    const QByteArray bytes = f.readAll();
    Elf64_Ehdr header;
    if (!At(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64) {
        facts.error = path + ": not a 64-bit ELF file";
        return facts;
    }
    // ET_DYN alone also fits a shared library; the DF_1_PIE flag read below marks the file as an
    // executable.
    facts.dynamicExecutable = header.e_type == ET_DYN;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph;
        // The first program header that lies outside the file ends the scan.
        if (!At(bytes, header.e_phoff + quint64(i) * header.e_phentsize, &ph))
            break;
        if (ph.p_type == PT_GNU_RELRO)
            facts.relro = true;
        if (ph.p_type == PT_GNU_STACK)
            facts.stackExecutable = ph.p_flags & PF_X;
        if (ph.p_type != PT_DYNAMIC)
            continue;
        // Walks the dynamic segment in Elf64_Dyn steps until DT_NULL or the end of its file bytes.
        // Bind-now counts whether it comes from DT_FLAGS or from DT_FLAGS_1.
        for (quint64 at = ph.p_offset; at + sizeof(Elf64_Dyn) <= ph.p_offset + ph.p_filesz; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            if (!At(bytes, at, &d) || d.d_tag == DT_NULL)
                break;
            if (d.d_tag == DT_FLAGS && (d.d_un.d_val & DF_BIND_NOW))
                facts.bindNow = true;
            if (d.d_tag == DT_FLAGS_1 && (d.d_un.d_val & DF_1_NOW))
                facts.bindNow = true;
            if (d.d_tag == DT_FLAGS_1 && (d.d_un.d_val & DF_1_PIE))
                facts.pieFlag = true;
        }
    }
    // The imported names: the undefined symbols of the dynamic symbol table (kept by strip).
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr sh, strings;
        // Only the dynamic symbol table is read; its sh_link gives the index of the section header
        // for its string table.
        if (!At(bytes, header.e_shoff + quint64(i) * header.e_shentsize, &sh) || sh.sh_type != SHT_DYNSYM)
            continue;
        if (!At(bytes, header.e_shoff + quint64(sh.sh_link) * header.e_shentsize, &strings))
            break;
        for (quint64 at = sh.sh_offset; at + sizeof(Elf64_Sym) <= sh.sh_offset + sh.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            // Only undefined symbols are imports; a name offset beyond the string table is
            // skipped.
            if (!At(bytes, at, &sym) || sym.st_shndx != SHN_UNDEF || sym.st_name >= strings.sh_size)
                continue;
            const char *name = bytes.constData() + strings.sh_offset + sym.st_name;
            // The length is capped at what remains of the string table, so an unterminated name
            // cannot run on into the following bytes.
            facts.importedSymbols.insert(QByteArray(name, int(qstrnlen(name, uint(strings.sh_size - sym.st_name)))));
        }
    }
    return facts;
}

class Hardening : public ::testing::TestWithParam<const char *> {};

TEST_P(Hardening, ProgramCarriesTheDistributionsHardening)
{
#ifndef RZ4M_HARDENED
    GTEST_SKIP() << "hardening is for Release builds without sanitizers";
#endif
    // The programs are read from the build's binary folder, not from an installed copy.
    const ElfFacts elf = ReadElf(QStringLiteral(RZ4M_BIN_DIR "/") + GetParam());
    ASSERT_TRUE(elf.error.isEmpty()) << elf.error.toStdString();
    EXPECT_TRUE(elf.dynamicExecutable && elf.pieFlag) << "not a position-independent executable";
    EXPECT_TRUE(elf.relro) << "no read-only relocations (relro)";
    EXPECT_TRUE(elf.bindNow) << "symbols not bound at start (bind-now)";
    EXPECT_FALSE(elf.stackExecutable);
    EXPECT_TRUE(elf.importedSymbols.contains("__stack_chk_fail")) << "no stack protector";
}

// Fortification shows only where a call's buffer size is known, which no program may happen to
// have: this test is built with the same flags, and such a call here must use the checked variant.
[[gnu::noinline]] int FormatIntoSmallBuffer(int value)
{
    // The buffer's size is known where it is used, which is what lets fortification swap in the
    // checked snprintf.
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%d", value);
    // The result depends on the buffer, so the call cannot be dropped as unused.
    return n + buffer[0];
}

TEST(Hardening, BuildFlagsFortifyLibcCalls)
{
#ifndef RZ4M_HARDENED
    GTEST_SKIP() << "hardening is for Release builds without sanitizers";
#endif
    EXPECT_GT(FormatIntoSmallBuffer(42), 0);
    // /proc/self/exe is this test binary, built with the same flags as the programs.
    const ElfFacts self = ReadElf(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.error.isEmpty()) << self.error.toStdString();
    EXPECT_TRUE(self.importedSymbols.contains("__snprintf_chk")) << "no _FORTIFY_SOURCE in the build's flags";
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening, ::testing::Values("RZ4M", "PhrasePad", "rz4m-tool"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The hyphen is removed because gtest test names allow only letters,
                             // digits and underscores: "rz4m-tool" becomes "rz4mtool".
                             return QString::fromLatin1(info.param).remove('-').toStdString();
                         });

} // namespace
