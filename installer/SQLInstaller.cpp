/*
 * Runs SQL scripts statement by statement on a connection given by SetConnection. SetStream or
 * Load supplies the script. ReadByte buffers it, and ReadRaw cuts it at the current terminator
 * while honouring literals and comments. ReadStatement skips blank pieces, handles SET TERM,
 * expands %% placeholders and repeats a role-marked statement once per configured role. Run
 * executes each statement, treats !COMMIT, !CONNECT and !EXIT as commands, commits after DDL and
 * reports progress. Failures go through RethrowMasked, which fills errorText with the statement
 * and a masked message.
 */
#include "installer/SQLInstaller.h"

#include "installer/ScriptList.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBSQLMonitor.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>
#include <cctype>

namespace orv::installer {

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace {

const char* const CrLf = "\r\n";

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The statement with quoted literals, quoted names and comments turned into
// blanks, byte for byte, so that only its code is searched.
std::string CodeOnly(const std::string& s)
{
    std::string out = s;
    size_t i = 0;
    // Also bounded by out.size(), because an unterminated construct runs to the end.
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            out[k] = ' ';
    };
    while (i < s.size()) {
        size_t end = std::string::npos;
        // Example: in "a 'x;y' b" the literal and both its quotes become five blanks, so the ';'
        // inside is not seen; a doubled quote '' is two adjacent literals and is blanked the same
        // way.
        if (s[i] == '\'' || s[i] == '"') {
            end = s.find(s[i], i + 1);
            end = end == std::string::npos ? s.size() : end + 1;
        } else if (s.compare(i, 2, "--") == 0) {
            // A line comment keeps its newline; an unclosed literal or block comment blanks the
            // rest of the statement.
            end = s.find('\n', i);
            end = end == std::string::npos ? s.size() : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            end = s.find("*/", i + 2);
            end = end == std::string::npos ? s.size() : end + 2;
        }
        // No construct starts here, so the byte is code and stays.
        if (end == std::string::npos) {
            ++i;
            continue;
        }
        blank(i, end);
        i = end;
    }
    return out;
}

bool IsBlank(const std::string& statement)
{
    const std::string code = CodeOnly(statement);
    return std::all_of(code.begin(), code.end(), IsBlankChar);
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Where "SET TERM" (any blanks between, whole words) ends in upper-cased
// code; npos when it is not there.
size_t SetTermEnd(const std::string& upper)
{
    // Examples: "SET  TERM ^" gives the index just past TERM; "RESET TERM" is skipped because E
    // precedes SET, and "SETTERM" because no blank follows SET.
    for (size_t at = upper.find("SET"); at != std::string::npos; at = upper.find("SET", at + 1)) {
        if (at > 0 && IsIdentChar(upper[at - 1]))
            continue;
        size_t p = at + 3;
        if (p >= upper.size() || !IsBlankChar(upper[p]))
            continue;
        while (p < upper.size() && IsBlankChar(upper[p]))
            ++p;
        if (upper.compare(p, 4, "TERM") != 0)
            continue;
        p += 4;
        if (p < upper.size() && IsIdentChar(upper[p]))
            continue;
        return p;
    }
    return std::string::npos;
}

// Sets errorText to the statement and the error being handled, and passes
// the error on; both are shown and logged, so no password written in the
// statement shows in either.
[[noreturn]] void RethrowMasked(const std::string& sql, std::string& errorText)
{
    // Must be called from a catch block: the bare throw re-raises the error being handled. Errors
    // of other types leave unchanged, and errorText stays untouched.
    try {
        throw;
    } catch (const EIBError& e) {
        const std::string message = MaskSQLError(sql, e.Message());
        errorText = MonitorSQLText(sql) + CrLf + message;
        // When masking changed nothing, the original object is rethrown as it was.
        if (message == e.Message())
            throw;
        throw EIBError(message, e.SQLCode(), e.IBErrorCode(), e.SQLState());
    } catch (const Exception& e) {
        const std::string message = MaskSQLError(sql, e.Message());
        errorText = MonitorSQLText(sql) + CrLf + message;
        if (message == e.Message())
            throw;
        throw Exception(message);
    }
}

void SetRoles(TStringList& roles, const std::string& text)
{
    TStringList parsed;
    // Parsed into a temporary and assigned only when every name passes, so a bad list leaves the
    // previous roles in place.
    parsed.SetCommaText(text);
    for (const std::string& role : parsed.Items())
        if (!IsPlainIdentifier(role))
            throw Exception("Invalid role name: " + role);
    roles = parsed;
}

} // namespace

std::string NewGUIDText()
{
    return NewGuidString();
}

TSQLInstaller::TSQLInstaller() = default;
TSQLInstaller::~TSQLInstaller() = default;

void TSQLInstaller::SetConnection(TIBDatabase* database, TIBTransaction* transaction, TIBSQL* sql)
{
    m_database = database;
    m_transaction = transaction;
    m_sql = sql;
}

void TSQLInstaller::SetStream(std::unique_ptr<TStream> stream)
{
    // A new stream drops any buffered bytes of the previous one and restarts the progress counts.
    m_source = std::move(stream);
    m_buffer.clear();
    m_bufferPos = 0;
    m_read = 0;
    // Only a stream held in memory knows its size without reading it.
    auto* memory = dynamic_cast<TMemoryStream*>(m_source.get());
    m_total = memory ? memory->Size() : 0;
    // A null stream counts as already ended, and ReadByte then returns false at once.
    m_ended = m_source == nullptr;
}

void TSQLInstaller::Load(const std::string& fileName)
{
    auto stream = std::make_unique<TMemoryStream>();
    TMemoryStream* memory = stream.get();
    // The stream is installed empty and filled afterwards; m_total is set again at the end because
    // SetStream measured it while it was empty.
    SetStream(std::move(stream));
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of('/');
    // The ".sql" extension, in any case, is looked for only after the last slash; any other file
    // goes to JoinListFile.
    const bool isSql = dot != std::string::npos && (slash == std::string::npos || dot > slash)
        && UpperCase(fileName.substr(dot)) == ".SQL";
    try {
        if (isSql) {
            TFileStream file(fileName, FileMode::OpenRead);
            memory->CopyFrom(file);
        } else {
            JoinListFile(fileName, *memory);
        }
    } catch (...) {
        // Even on failure the stream is left at position 0, holding whatever was copied.
        memory->SetPosition(0);
        throw;
    }
    memory->SetPosition(0);
    m_total = memory->Size();
}

bool IsColumnDataType(const std::string& type)
{
    // Words and the characters "(", ")" and "," as tokens.
    std::vector<std::string> tokens;
    // Example: "numeric(18,2)" gives the six tokens NUMERIC ( 18 , 2 ); any character other than a
    // blank, letter, digit, parenthesis or comma rejects the text at once.
    for (size_t i = 0; i < type.size();) {
        const char c = type[i];
        if (IsBlankChar(c)) {
            ++i;
        } else if (c == '(' || c == ')' || c == ',') {
            tokens.emplace_back(1, c);
            ++i;
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < type.size() && std::isalnum(static_cast<unsigned char>(type[j])))
                ++j;
            tokens.push_back(UpperCase(type.substr(i, j - i)));
            i = j;
        } else {
            return false;
        }
    }
    auto number = [](const std::string& t, int& value) {
        // Two digits at most, so stoi cannot overflow and a precision of 100 or more fails here.
        if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), [](char d) { return d >= '0' && d <= '9'; }))
            return false;
        value = std::stoi(t);
        return true;
    };
    // Accepted: a bare integer or floating type, DOUBLE PRECISION, or NUMERIC/DECIMAL with
    // precision 1 to 18 and an optional scale no larger than it; "numeric(18,2)" passes, while
    // "numeric(19,2)" and "numeric(5,6)" do not.
    if (tokens.size() == 1)
        return tokens[0] == "SMALLINT" || tokens[0] == "INTEGER" || tokens[0] == "INT" || tokens[0] == "BIGINT" ||
               tokens[0] == "FLOAT" || tokens[0] == "NUMERIC" || tokens[0] == "DECIMAL";
    if (tokens.size() == 2)
        return tokens[0] == "DOUBLE" && tokens[1] == "PRECISION";
    if (tokens.empty() || (tokens[0] != "NUMERIC" && tokens[0] != "DECIMAL"))
        return false;
    int precision = 0, scale = 0;
    if (tokens.size() == 4)
        return tokens[1] == "(" && number(tokens[2], precision) && tokens[3] == ")" && precision >= 1 &&
               precision <= 18;
    return tokens.size() == 6 && tokens[1] == "(" && number(tokens[2], precision) && tokens[3] == "," &&
           number(tokens[4], scale) && tokens[5] == ")" && precision >= 1 && precision <= 18 && scale <= precision;
}

void TSQLInstaller::SetAmountType(std::string type)
{
    // The type is inserted verbatim wherever %%SUM% appears, so only forms that IsColumnDataType
    // accepts are stored.
    if (!IsColumnDataType(type))
        throw Exception("Invalid amount type \"" + type + "\": a data type such as NUMERIC(18,2) is expected");
    m_amountType = std::move(type);
}

void TSQLInstaller::SetQuantityType(std::string type)
{
    if (!IsColumnDataType(type))
        throw Exception("Invalid quantity type \"" + type + "\": a data type such as NUMERIC(18,3) is expected");
    m_quantityType = std::move(type);
}

void TSQLInstaller::SetApplicationRoles(const std::string& text)
{
    SetRoles(m_applicationRoles, text);
}

void TSQLInstaller::SetAdministrationRoles(const std::string& text)
{
    SetRoles(m_administrationRoles, text);
}

void TSQLInstaller::SetDialect(int dialect)
{
    // Expand chooses types by dialect, and it tests only for dialect 1.
    if (dialect != 1 && dialect != 3)
        throw Exception("SQL dialect must be 1 or 3");
    m_dialect = dialect;
}

void TSQLInstaller::SetCollation(const std::string& collation)
{
    // An empty collation is allowed and makes %%COLLATE% insert nothing.
    if (!collation.empty() && !IsPlainIdentifier(collation))
        throw Exception("Invalid collation name: " + collation);
    m_collation = collation;
}

bool TSQLInstaller::ReadByte(char& c)
{
    if (m_bufferPos >= m_buffer.size()) {
        if (!m_source) {
            m_ended = true;
            return false;
        }
        // Refills in chunks of up to 65536 bytes; the buffer shrinks to what Read returned, and a
        // result of zero or less ends the script.
        m_buffer.resize(65536);
        const auto got = m_source->Read(m_buffer.data(), static_cast<int64_t>(m_buffer.size()));
        m_buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
        m_bufferPos = 0;
        // m_read counts every byte taken from the stream, including bytes not yet consumed; Run
        // subtracts the unconsumed rest.
        m_read += static_cast<int64_t>(m_buffer.size());
        if (m_buffer.empty()) {
            m_ended = true;
            return false;
        }
    }
    c = m_buffer[m_bufferPos++];
    return true;
}

std::string TSQLInstaller::ReadRaw()
{
    // A terminator inside a quoted literal, a quoted name or a comment does
    // not end the statement; a NUL (the end of a listed file) always does.
    enum class In { Code, Quote, DoubleQuote, LineComment, BlockComment } in = In::Code;
    std::string statement;
    // The byte before, while it can still start or end a comment marker.
    char previous = '\0';
    char c;
    while (ReadByte(c)) {
        if (c == 0)
            break;
        // The terminator itself is consumed and is not part of the statement.
        if (in == In::Code && c == m_terminator)
            break;
        // Line breaks before the first byte are dropped, so the break after the previous
        // terminator does not open the statement.
        if (statement.empty() && (c == '\r' || c == '\n'))
            continue;
        statement += c;
        char next = c;
        switch (in) {
        case In::Code:
            if (c == '\'')
                in = In::Quote;
            else if (c == '"')
                in = In::DoubleQuote;
            else if (c == '-' && previous == '-')
                in = In::LineComment;
            else if (c == '*' && previous == '/')
                in = In::BlockComment;
            if (in != In::Code)
                next = '\0';
            break;
        case In::Quote:
            // A doubled quote closes and reopens: the same state results.
            if (c == '\'')
                in = In::Code;
            next = '\0';
            break;
        case In::DoubleQuote:
            if (c == '"')
                in = In::Code;
            next = '\0';
            break;
        case In::LineComment:
            if (c == '\n')
                in = In::Code;
            next = '\0';
            break;
        case In::BlockComment:
            if (c == '/' && previous == '*') {
                in = In::Code;
                next = '\0';
            }
            break;
        }
        previous = next;
    }
    return statement;
}

std::string TSQLInstaller::SelectValue(const std::string& query, std::string& errorText)
{
    // Placeholders that query the database need SetConnection to have been called first.
    if (!m_sql || !m_transaction)
        throw Exception("The placeholder %%" + query + "% needs a database connection");
    try {
        StartTransaction();
        m_sql->SetSQL(query);
        m_sql->ExecQuery();
        // With no row the value is empty; otherwise it is the first column of the first row, as
        // text.
        std::string value = m_sql->Eof() ? std::string() : m_sql->Fields(0).AsString();
        m_sql->Close();
        return value;
    } catch (const Exception&) {
        // RethrowMasked never returns, so no value is needed after it.
        RethrowMasked(query, errorText);
    }
}

std::string TSQLInstaller::Expand(const std::string& statement, std::string& errorText)
{
    // One pass from left to right: what a placeholder inserts is never
    // scanned again, so a value holding "%%" stays as it is.
    std::string out;
    size_t from = 0;
    // Example: "x %%SUM% y" with amount type numeric(18,2) gives "x numeric(18,2) y"; "%%D1 not
    // null%" gives " not null" in dialect 1 and nothing in dialect 3.
    for (size_t at = statement.find("%%"); at != std::string::npos; at = statement.find("%%", from)) {
        out.append(statement, from, at - from);
        const std::string_view rest = std::string_view(statement).substr(at + 2);
        // The placeholder runs to the next '%'; without one, to the end.
        const auto close = rest.find('%');
        const std::string_view inside = rest.substr(0, close);
        auto startsWith = [&](std::string_view name) { return rest.substr(0, name.size()) == name; };
        // The checks are independent prefix tests, not alternatives; a placeholder that matches
        // none of them is removed, and nothing is inserted.
        if (startsWith("D1") && m_dialect == 1)
            out.append(inside.substr(std::min<size_t>(2, inside.size())));
        if (startsWith("SUM"))
            out += m_amountType;
        if (startsWith("QTY"))
            out += m_quantityType;
        if (startsWith("DATE"))
            out += "DATE";
        if (startsWith("GUID"))
            out += "'" + NewGUIDText() + "'";
        if (startsWith("COLLATE") && !m_collation.empty())
            out += "COLLATE " + m_collation;
        if (startsWith("TIMESTAMP"))
            out += m_dialect == 1 ? "DATE" : "TIMESTAMP";
        // ROLE and ADMIN leave a single '%' as a marker and flag the statement; ReadStatement
        // later puts a role name in its place.
        if (startsWith("ROLE")) {
            out += '%';
            m_metRole = true;
        }
        if (startsWith("ADMIN")) {
            out += '%';
            m_metAdmin = true;
        }
        // A placeholder starting with SELECT, in any case, is run as a query and replaced by its
        // value.
        if (UpperCase(std::string(rest.substr(0, 6))) == "SELECT")
            out += SelectValue(std::string(inside), errorText);
        // Scanning resumes after the closing '%'; an unclosed placeholder takes the rest of the
        // statement.
        from = close == std::string_view::npos ? statement.size() : at + 2 + close + 1;
    }
    out.append(statement, std::min(from, statement.size()));
    return out;
}

std::string TSQLInstaller::ReadStatement(std::string& errorText)
{
    // While copies of a role-marked statement remain, no new text is read.
    if (m_applicationCount == 0 && m_administrationCount == 0) {
        for (;;) {
            std::string statement = ReadRaw();
            // Blanks and comments alone are no statement: skipped, and at
            // the end of the script they end it.
            if (IsBlank(statement)) {
                // A blank piece before the end is skipped; at the end it comes back empty, which
                // ends Run.
                if (!m_ended)
                    continue;
                statement.clear();
            }
            // SET TERM counts only outside literals and comments; the new
            // terminator is the next token, which must be one character.
            const std::string code = UpperCase(CodeOnly(statement));
            if (const auto termEnd = SetTermEnd(code); termEnd != std::string::npos) {
                size_t at = termEnd;
                while (at < code.size() && IsBlankChar(code[at]))
                    ++at;
                // "SET TERM ^" sets '^'; "SET TERM ^^", or SET TERM with nothing after it, throws.
                if (at >= code.size() || (at + 1 < code.size() && !IsBlankChar(code[at + 1])))
                    throw Exception("SET TERM needs a terminator of one character: " + statement);
                // Taken from the statement rather than the upper-cased copy, so the character
                // keeps its case.
                m_terminator = statement[at];
                // The SET TERM statement itself is never executed.
                continue;
            }
            // The flags are reset for each statement so that an earlier statement's marker does
            // not repeat this one.
            m_metRole = m_metAdmin = false;
            statement = Expand(statement, errorText);
            // A statement made only of placeholders that inserted nothing is dropped the same way.
            if (IsBlank(statement)) {
                if (!m_ended)
                    continue;
                statement.clear();
            }
            m_lastStatement = statement;
            // Example: with application roles OVM_PUBLIC,OVM_ADMIN the count becomes 2, and the
            // next two calls return the statement for OVM_ADMIN and then OVM_PUBLIC, walking the
            // list from its end.
            if (m_metRole)
                m_applicationCount = m_applicationRoles.Count();
            if (m_metAdmin)
                m_administrationCount = m_administrationRoles.Count();
            break;
        }
    }

    auto withRole = [this](const std::string& role) {
        std::string s = m_lastStatement;
        // Only the first '%' is replaced by the role.
        const auto marker = s.find('%');
        if (marker != std::string::npos)
            s.replace(marker, 1, role);
        return s;
    };
    if (m_applicationCount > 0) {
        --m_applicationCount;
        return withRole(m_applicationRoles[m_applicationCount]);
    }
    if (m_administrationCount > 0) {
        --m_administrationCount;
        return withRole(m_administrationRoles[m_administrationCount]);
    }
    return m_lastStatement;
}

void TSQLInstaller::StartTransaction()
{
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
}

void TSQLInstaller::Run(std::string& errorText)
{
    // A marked statement with no role to send it to would reach the server
    // with a bare marker; refuse the run before anything is executed.
    if (m_applicationRoles.Empty())
        throw Exception("No application role is set");
    if (m_administrationRoles.Empty())
        throw Exception("No administration role is set");

    // Each run starts with ';', whatever a SET TERM in the previous script left.
    m_terminator = ';';
    for (std::string statement = ReadStatement(errorText); !statement.empty();
         statement = ReadStatement(errorText)) {
        const std::string upper = UpperCase(statement);
        // A command is recognised only when the whole statement, upper-cased, equals it; !COMMIT
        // with no open transaction does nothing.
        if (upper == "!COMMIT") {
            if (m_transaction->InTransaction())
                m_transaction->Commit();
        } else if (upper == "!CONNECT") {
            m_database->Close();
            m_database->Open();
        } else if (upper == "!EXIT") {
            break;
        } else {
            try {
                StartTransaction();
                m_sql->SetSQL(statement);
                m_sql->ExecQuery();
                // DDL is committed at once, so the objects it defines are committed before the
                // next statement runs.
                if (m_sql->SQLType() == TIBSQLTypes::DDL)
                    m_transaction->Commit();
            } catch (const Exception&) {
                // errorText receives the statement and the masked message before the error passes
                // on.
                RethrowMasked(statement, errorText);
            }
        }
        if (OnProgress)
            OnProgress(m_read - static_cast<int64_t>(m_buffer.size() - m_bufferPos), m_total);
    }
}

} // namespace orv::installer
