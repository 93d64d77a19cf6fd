#pragma once

#include "platform/ui/Form.h"

#include <exception>
#include <string>

namespace orv::platform::ui {
class TButton;
class TImage;
class TMemo;
}

namespace orv::core {

// The statements of a data set as the SQL error dialog looks at them.
struct TSQLStatementState
{
    std::string text;
    bool prepared = false;
};

struct TDataSetStatements
{
    TSQLStatementState select;
    TSQLStatementState refresh;
    TSQLStatementState insert;
    TSQLStatementState modify;
    TSQLStatementState deleteSql;
    // The statement known to have failed, when the error says which.
    enum TFailing { fsUnknown = -1, fsSelect, fsRefresh, fsInsert, fsModify, fsDelete };
    TFailing failing = fsUnknown;
};

// Shows a failing statement of a data set beside the database's error.
class TfmExceptionSQL : public platform::ui::TForm
{
    ORV_CLASS(TfmExceptionSQL, platform::ui::TForm)

public:
    explicit TfmExceptionSQL(platform::component::TComponent* owner);

    platform::ui::TImage* imIcon;
    platform::ui::TMemo* meError;
    platform::ui::TMemo* meSQL;
    platform::ui::TButton* btOK;

    // Modal; the dialog is freed afterwards.
    static void ShowError(const std::exception& e, const TDataSetStatements& dataSet);
    // ShowError for a data set's database error (one that carries the data
    // set's statements); false for any other error.
    static bool ShowDataSetError(const std::exception& e);
    // Fills the dialog as ShowError does, without showing it.
    void Prepare(const std::exception& e, const TDataSetStatements& dataSet);
};

// Makes the dialog what the application shows for a data set's database
// error (a grid's, a form's), instead of the plain error box.
void RegisterSQLErrorWindow();

} // namespace orv::core
