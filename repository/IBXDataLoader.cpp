/*
 * Adapts an executed store statement to the script layer's row reader. Field reads go through
 * FieldByName on the owned statement. Next and Eof move the cursor and close the statement once
 * the rows run out, so any later call sees a closed statement and reports end of data.
 */
#include "repository/IBXDataLoader.h"

#include "platform/component/ComponentStream.h"
#include "platform/db/IBSQL.h"

namespace orv::repository {

using namespace orv::platform;

TIBXDataLoader::TIBXDataLoader(std::unique_ptr<db::TIBSQL> query) : m_query(std::move(query)) {}

TIBXDataLoader::~TIBXDataLoader() = default;

void TIBXDataLoader::ReadStream(const std::string& field, base::TStream& stream, bool convert)
{
    const std::string data = m_query->FieldByName(field).AsBlob();
    // Unconverted reads append the raw blob and leave the stream positioned after it. The
    // converted path rewinds to 0 so the caller reads the resource from its start.
    if (!convert) {
        stream.WriteString(data);
        return;
    }
    // An empty blob writes nothing, so the stream is left as it was rather than given an empty
    // resource.
    if (data.empty())
        return;
    stream.WriteString(component::FormDataToResource(data, kFormResourceName));
    stream.SetPosition(0);
}

std::string TIBXDataLoader::ReadString(const std::string& field)
{
    return m_query->FieldByName(field).AsString();
}

int TIBXDataLoader::ReadInteger(const std::string& field)
{
    const db::TIBXSQLVAR& v = m_query->FieldByName(field);
    // A null column reads as 0 here, and as 0.0 in ReadFloat.
    return v.IsNull() ? 0 : v.AsInteger();
}

double TIBXDataLoader::ReadFloat(const std::string& field)
{
    const db::TIBXSQLVAR& v = m_query->FieldByName(field);
    return v.IsNull() ? 0.0 : v.AsDouble();
}

void TIBXDataLoader::Next()
{
    if (m_query->Open() && !m_query->Next())
        m_query->Close();
}

bool TIBXDataLoader::Eof()
{
    // Either a closed statement or a finished cursor counts as end of data, and a finished one is
    // closed on the spot.
    const bool eof = !m_query->Open() || m_query->Eof();
    if (eof && m_query->Open())
        m_query->Close();
    return eof;
}

void TIBXDataLoader::Close()
{
    if (m_query->Open())
        m_query->Close();
}

} // namespace orv::repository
