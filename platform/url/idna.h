// Internationalised domain names for URL hosts: UTS #46 ToASCII with the
// flags the WHATWG URL Standard uses, and RFC 3492 Punycode.
#pragma once

#include <string>
#include <string_view>

namespace platform::url::idna {

// UTS #46 ToASCII (section 4.2) of `domain` with CheckHyphens,
// UseSTD3ASCIIRules and VerifyDnsLength off, CheckBidi and CheckJoiners on,
// nontransitional processing. Appends the ASCII result to `out` and returns
// true, or returns false when any error was recorded (`out` then holds
// unspecified text). `checkBidi` false skips the RFC 5893 rule, only to
// compare with implementations that skip it.
bool toAscii(std::u32string_view domain, std::string& out,
             bool checkBidi = true);

// RFC 3492 encoding of `label` (without the "xn--" prefix), appended to `out`.
// Fails on overflow and on labels of more than 4096 code points, whose
// quadratic coding would be a denial of service.
bool punycodeEncode(std::u32string_view label, std::string& out);

// RFC 3492 decoding of `label` (without the "xn--" prefix) into `out`.
// Fails on a non-ASCII or invalid digit, overflow, a result that is not a
// Unicode scalar value, or more than 4096 input bytes.
bool punycodeDecode(std::string_view label, std::u32string& out);

}  // namespace platform::url::idna
