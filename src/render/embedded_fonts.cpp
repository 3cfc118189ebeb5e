/*
 * Places two font files in read-only data at build time and hands each out as a span running from
 * its start label to its end label. Nothing is copied or allocated, so the spans stay valid for as
 * long as the program's static data does.
 */
#include "render/embedded_fonts.h"

// The assembler includes each file verbatim between two labels, which keeps
// a third of a megabyte of font data out of the C++ front end.
#define QUORBEL_EMBED(symbol, file)                                       \
    __asm__(".pushsection .rodata." #symbol                               \
            ",\"a\",@progbits\n"                                          \
            ".balign 16\n"                                                \
            ".globl " #symbol                                             \
            "\n"                                                          \
            ".hidden " #symbol "\n" #symbol                               \
            ":\n"                                                         \
            ".incbin \"" QUORBEL_FONT_DIR "/" file                        \
            "\"\n"                                                        \
            ".globl " #symbol                                             \
            "_end\n"                                                      \
            ".hidden " #symbol "_end\n" #symbol                           \
            "_end:\n"                                                     \
            ".popsection\n");                                             \
    extern "C" [[gnu::visibility("hidden")]] const std::uint8_t symbol[]; \
    extern "C" [[gnu::visibility("hidden")]] const std::uint8_t symbol##_end[]

// The first argument becomes both the assembler label and the C++ name; extern "C" keeps the two
// spelled alike, without which the link would fail. The assembler opens the file, so a wrong path
// stops the build.
QUORBEL_EMBED(quorbel_ubuntu_light_ttf, "Ubuntu-Light.ttf");
QUORBEL_EMBED(quorbel_hack_regular_ttf, "Hack-Regular.ttf");

namespace quorbel::render {

// The arrays are declared without a bound, so sizeof cannot give the length; it comes from the
// distance between the two labels.
std::span<const std::uint8_t> ubuntu_light_ttf() { return {quorbel_ubuntu_light_ttf, quorbel_ubuntu_light_ttf_end}; }

// Start and end must belong to the same face, since each face has its own section and the linker
// decides where those lie.
std::span<const std::uint8_t> hack_regular_ttf() { return {quorbel_hack_regular_ttf, quorbel_hack_regular_ttf_end}; }

}  // namespace quorbel::render
