#pragma once

#include "app/journeys/JourneyDriver.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

namespace orv::app::journeys {

// What a refused row's save showed: the database's error, then the question
// whether to go on without the row.
struct TRefusedRowAnswers
{
    bool Refused = false;
    std::string Question;
};

// Answers both boxes as a person keeping the typed row would: OK to the
// error, No to the question; each box is pictured under its own name.
inline std::shared_ptr<TRefusedRowAnswers> KeepTheRefusedRow(TDriver& d, const QString& errorTitle,
                                                             const std::string& errorShot,
                                                             const std::string& questionShot)
{
    auto seen = std::make_shared<TRefusedRowAnswers>();
    d.WhenShown(errorTitle, [&d, seen, errorShot](QWidget& box) {
        seen->Refused = true;
        d.Shot(&box, errorShot);
        d.ClickButton(&box, "OK");
    });
    d.WhenShown("Confirm", [&d, seen, questionShot](QWidget& box) {
        seen->Question = TDriver::Text(&box).toStdString();
        d.Shot(&box, questionShot);
        d.ClickButton(&box, "No");
    });
    return seen;
}

} // namespace orv::app::journeys
