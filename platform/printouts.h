#pragma once
// The printouts/ folder of the data folder, where reports written as files go (PDFs when no
// printer takes the job, exported tables), and the names they get there.

#include <QDateTime>
#include <QString>

#include <filesystem>

namespace velmora::platform {

inline std::filesystem::path printoutsFolder(const std::filesystem::path& dataFolder) {
    return dataFolder / "printouts";
}

// "<title> yyyy-MM-dd HH-mm-ss.<extension>", the title trimmed and stripped of the characters
// no file name may hold; "تقرير" when nothing is left of it.
QString printoutName(const QString& title, const QDateTime& when, const QString& extension);

} // namespace velmora::platform
