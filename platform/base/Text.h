#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text inside the program is single-byte, in the database code page (WIN1251
// by default). Case rules and conversion to UTF-8 follow that code page; the
// edges (Qt, file names) convert.

namespace orv::platform::base {

enum class CodePage { Win1251, Latin1 };

// The code page used by the helpers below; set once from the connection.
void SetCodePage(CodePage codePage);
CodePage CurrentCodePage();

char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Case-insensitive ordering by the upper-cased bytes: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Byte-wise ordering: <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);
// The ordering of the database's collation, for sorts the program does
// itself: as CompareText / CompareStr, except that in the Cyrillic code page
// Ё and ё sort right after Е and е, as in the alphabet, not before А as
// their codes would have them.
int CompareCollated(std::string_view a, std::string_view b, bool caseInsensitive);
// The users' alphabetical order, case-sensitive, as a person reads a sorted
// list: blanks, then punctuation and symbols, then digits, then letters,
// Latin before Cyrillic. The extra letters of the code page stand beside
// their relatives (Ё after Е, Ґ after Г, І and Ї after И, Ў after У...),
// accented Western letters share the place of their base letter. Texts
// that differ only in accents are ordered by them, then texts that differ
// only in case by case, the small letter first. So 'a' < 'B' < 'b', and 0
// only for the same bytes.
int CompareLocale(std::string_view a, std::string_view b);

std::string ToUtf8(std::string_view singleByte);
// Bytes of another code page than the current one (texts of foreign files).
std::string ToUtf8(std::string_view singleByte, CodePage codePage);
// Characters the code page cannot hold become '?'.
std::string FromUtf8(std::string_view utf8);
// The same text in the code page, or nothing when a character does not fit
// it (or the bytes are no UTF-8): for files where a '?' would change a value.
std::optional<std::string> FromUtf8Exact(std::string_view utf8);

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Bare LF becomes CR LF; existing CR LF pairs stay as they are.
std::string ToCrLf(std::string_view s);

// The whole number that text holds (blanks around it allowed), when it is
// one and lies from low to high; value is left alone otherwise.
bool TryWholeNumber(std::string_view text, int low, int high, int& value);

// Case-insensitive "less than", a strict weak ordering for sorted containers.
struct TextLess
{
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

} // namespace orv::platform::base
