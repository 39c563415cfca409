// Foreign formats: what a stream that is not PCL is, so that the viewer can
// name it ("a PDF file, not PCL") rather than stumble on its first bytes as
// if they were PCL.
//
// A file is known by the signature it opens with: PDF ("%PDF-"), PostScript
// ("%!", also after a Ctrl-D, and the binary header of an EPS file), PCL XL
// (its stream header, "HP-PCL XL;" after the binding character) and PNG (its
// eight-byte signature). Only these are named; anything else is for the
// caller to describe.
//
// A printer job header names the language of the job that follows it in its
// "@PJL ENTER LANGUAGE = NAME" line; the names are PJL's (PCL, PCLXL,
// POSTSCRIPT, PDF, and whatever else a printer may know), the words after
// "@PJL" in any case, with spaces or tabs between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tamblo {

// Enough of a stream's first bytes for every signature.
inline constexpr std::size_t kSignatureBytes = 12;

// "PDF", "PostScript", "PCL XL", "PNG" when `head`, a stream's first bytes
// (kSignatureBytes of them unless the stream is shorter), opens one of them.
std::optional<std::string_view> ForeignFormatOf(std::span<const std::uint8_t> head);

// The language that a job line enters, in upper case ("PCL", "POSTSCRIPT"),
// when it is an ENTER LANGUAGE line; nothing for every other line. The name
// is the printable characters after "=", up to the first blank or control
// byte.
std::optional<std::string> LanguageEntered(std::string_view job_line);

// How messages name a PJL language: "PostScript" for POSTSCRIPT, "PCL XL"
// for PCLXL, "PDF", and any other by its PJL name.
std::string FormatOfLanguage(std::string_view language);

}  // namespace tamblo
