// Telling image files from other files by their content.
#include "images/image_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace pellora::images {
namespace {

using namespace std::string_literals;

TEST(ImageSignatureTest, KnowsEachKindAndRefusesEverythingElse) {
  const std::string bmpHead = "BM"s + std::string(12, '\0');
  const struct Case {
    const char* why;
    std::string bytes;
    std::optional<ImageKind> expected;
  } cases[] = {
      {"PNG", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, ImageKind::Png},
      {"PNG signature cut short", "\x89PNG\r\n"s, std::nullopt},
      {"a text that begins with PNG", "PNG image"s, std::nullopt},
      {"JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, ImageKind::Jpeg},
      {"JPEG start without a marker", "\xFF\xD8"s, std::nullopt},
      {"GIF87a", "GIF87a\x01\0"s, ImageKind::Gif},
      {"GIF89a", "GIF89a\x01\0"s, ImageKind::Gif},
      {"GIF of another version", "GIF90a"s, std::nullopt},
      {"WebP", "RIFF\x24\0\0\0WEBPVP8 "s, ImageKind::WebP},
      {"a RIFF file that is no WebP (WAVE)", "RIFF\x24\0\0\0WAVEfmt "s, std::nullopt},
      {"BMP with a 40-byte info header", bmpHead + "\x28\0\0\0"s, ImageKind::Bmp},
      {"BMP with a 124-byte info header", bmpHead + "\x7C\0\0\0"s, ImageKind::Bmp},
      {"a text that begins with BM", "BMW and Audi are cars."s, std::nullopt},
      {"ICO with one image", "\0\0\1\0\1\0\x10\x10"s, ImageKind::Ico},
      {"ICO header with no image", "\0\0\1\0\0\0"s, std::nullopt},
      {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, ImageKind::Svg},
      {"SVG after a byte order mark, declaration, comment and DOCTYPE",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n"
       "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\">\n<svg>"s,
       ImageKind::Svg},
      {"SVG after a DOCTYPE with an internal subset holding '>'",
       "<!DOCTYPE svg [<!ENTITY a \"<b>\">]><svg\n>"s, ImageKind::Svg},
      {"an HTML page is no SVG", "<!DOCTYPE html><html><svg></svg></html>"s, std::nullopt},
      {"an element whose name begins with svg", "<svgx>"s, std::nullopt},
      {"an unclosed comment before svg", "<!-- <svg>"s, std::nullopt},
      {"an SSH private key", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn"s, std::nullopt},
      {"a /proc status text", "Name:\tcat\nUmask:\t0022\n"s, std::nullopt},
      {"an ELF program",
       "\x7F"
       "ELF\x02\x01\x01"s,
       std::nullopt},
      {"an empty file", ""s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imageKindOf(c.bytes), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace pellora::images
