#pragma once
// The data manager window: the open data file's log, and the file's open,
// import and save for the user and for scripts.
#include "config/TDataManager.h"

#include "platform/ui/Form.h"

#include <memory>

namespace orv::platform::ui {
class TMemo;
}

namespace orv::config {

class TfmDataMan : public platform::ui::TForm
{
public:
    TfmDataMan(platform::component::TComponent* owner, platform::db::TIBDatabase& db);
    ~TfmDataMan() override;

    TDataManager& Manager() { return *m_manager; }
    platform::ui::TMemo* Log() const { return m_log; }

    void OpenFile(const std::string& fileName);
    // Shows every line of the import in the log; false when warnings occurred.
    bool Import();
    void Save();

private:
    std::unique_ptr<TDataManager> m_manager;
    platform::ui::TMemo* m_log = nullptr;
};

} // namespace orv::config
