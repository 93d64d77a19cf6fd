#include "reports/filter/OpenReports.h"

#include "platform/print/PreviewWindow.h"
#include "platform/ui/Messages.h"
#include "script/EvalObjVMT.h"

#include <map>

namespace orv::reports::filter {

using namespace orv::platform::ui;

namespace {

constexpr unsigned WM_PREVIEW_CLOSED = WM_USER + 1;

class TOpenReports : public TMessageTarget
{
public:
    TOpenReports()
    {
        SetMessageHandler(WM_PREVIEW_CLOSED, [this](TMessage& m) { Drop(static_cast<int>(m.WParam)); });
    }

    void Keep(std::shared_ptr<script::TEvalObject> report, std::shared_ptr<void> keptWith,
              platform::print::TPreviewWindow& preview)
    {
        const int id = ++m_last;
        m_open[id] = {std::move(report), std::move(keptWith)};
        const HWND handle = Handle();
        // Freeing the report frees its preview, which is still in its close
        // event here: the report goes on the posted message.
        preview.OnClose = [handle, id] { PostMessage(handle, WM_PREVIEW_CLOSED, id); };
    }

private:
    struct TOpen
    {
        std::shared_ptr<script::TEvalObject> Report;
        std::shared_ptr<void> KeptWith;
    };

    void Drop(int id)
    {
        auto it = m_open.find(id);
        if (it == m_open.end())
            return;
        TOpen open = std::move(it->second);
        m_open.erase(it);
        if (open.Report)
            open.Report->Free();
    }

    int m_last = 0;
    std::map<int, TOpen> m_open;
};

TOpenReports& OpenReports()
{
    // Lives as long as the program: a report still previewed at the end
    // goes with the process.
    static auto* reports = new TOpenReports;
    return *reports;
}

} // namespace

void KeepWhilePreviewed(std::shared_ptr<script::TEvalObject> report, std::shared_ptr<void> keptWith,
                        platform::print::TPreviewWindow& preview)
{
    OpenReports().Keep(std::move(report), std::move(keptWith), preview);
}

} // namespace orv::reports::filter
