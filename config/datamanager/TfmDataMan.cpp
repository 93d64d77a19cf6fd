#include "config/datamanager/TfmDataMan.h"

#include "platform/component/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edits.h"

namespace orv::config {

TfmDataMan::TfmDataMan(platform::component::TComponent* owner, platform::db::TIBDatabase& db)
    : platform::ui::TForm(owner), m_manager(std::make_unique<TDataManager>(db))
{
    SetCaption("Data Manager");
    m_log = new platform::ui::TMemo(this);
    m_log->SetParent(this);
    m_log->SetAlign(platform::ui::alClient);
    m_manager->File().OnLog = [this](const std::string& line, bool processMessages) {
        m_log->Lines()->Add(line);
        if (processMessages)
            platform::ui::Application().ProcessMessages();
    };
}

TfmDataMan::~TfmDataMan() = default;

void TfmDataMan::OpenFile(const std::string& fileName)
{
    m_log->Lines()->Clear();
    m_manager->OpenDataFile(fileName);
    SetCaption("Data Manager - " + fileName);
}

bool TfmDataMan::Import() { return m_manager->ImportData({}, true); }

void TfmDataMan::Save() { m_manager->SaveDataFile(); }

} // namespace orv::config
