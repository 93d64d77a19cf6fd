#pragma once

// Field types of action items and captions that several screens share.

namespace orv::core {

// Streams and scripts store the ordinal.
enum TKsFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftCurrency, ftDate, ftTime, ftDateTime };

inline constexpr const char* sUser = "User";
inline constexpr const char* sYes = "Yes";
inline constexpr const char* sNo = "No";
inline constexpr const char* sDebit = "Debit";
inline constexpr const char* sCredit = "Credit";
inline constexpr const char* sDr = "Dr";
inline constexpr const char* sCr = "Cr";
inline constexpr const char* sAuthor = "Author";
inline constexpr const char* sCreateDate = "Create date";
inline constexpr const char* sDatabaseName = "Database name";

} // namespace orv::core
