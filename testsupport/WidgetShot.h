#pragma once

#include "testsupport/Artifacts.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

namespace orv::testing {

// Saves a picture of a window as it is drawn now into the artifact folder.
inline bool SaveShot(QWidget* widget, const std::string& name)
{
    QCoreApplication::processEvents();
    return widget->grab().save(QString::fromStdString(ArtifactPath(name)));
}

} // namespace orv::testing
