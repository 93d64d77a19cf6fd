/*
 * Serves the two schema scripts built into the program as compressed byte arrays.
 * OpenBuiltinScript copies the chosen array into a memory stream and wraps that in a decompression
 * stream, so the caller reads plain SQL.
 */
#include "installer/BuiltinScripts.h"

#include "platform/base/ZStream.h"

#include <cstddef>
#include <string>

namespace orv::installer {

extern const unsigned char RPS_SQL_TEXT[];
extern const std::size_t RPS_SQL_TEXT_SIZE;
extern const unsigned char KESTRIN_SQL_TEXT[];
extern const std::size_t KESTRIN_SQL_TEXT_SIZE;

using namespace orv::platform::base;

std::unique_ptr<TStream> OpenBuiltinScript(TBuiltinScript script)
{
    // Any value other than RPS_SQL_TEXT selects the main schema script.
    const bool rps = script == TBuiltinScript::RPS_SQL_TEXT;
    const auto* data = reinterpret_cast<const char*>(rps ? RPS_SQL_TEXT : KESTRIN_SQL_TEXT);
    const std::size_t size = rps ? RPS_SQL_TEXT_SIZE : KESTRIN_SQL_TEXT_SIZE;
    auto packed = std::make_unique<TMemoryStream>(std::string(data, size));
    return std::make_unique<TZDecompressionStream>(std::move(packed));
}

} // namespace orv::installer
