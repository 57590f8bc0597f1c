// The velmora executable: builds the seams and the store on the program's own folder and
// starts the main window.

#include "authoring/answers_log_window.h"
#include "authoring/code_list_window.h"
#include "authoring/question_editor_window.h"
#include "main/admin_menu.h"
#include "main/main_window.h"
#include "main/sign_in.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/qt_services.h"
#include "platform/single_instance.h"
#include "quiz/permissions_window.h"
#include "quiz/quiz_window.h"
#include "reports/import_window.h"
#include "reports/violations_register_window.h"
#include "reports/weak_pupils_window.h"
#include "results/level_view_window.h"
#include "results/results_window.h"
#include "resources/resources.h"
#include "store/data_store.h"

#include <algorithm>

#include <QComboBox>
#include <QFile>
#include <QIcon>

#include <memory>

using namespace velmora;

namespace {

// For scripts/screenshot.sh only: the window VELMORA_SCREENSHOT names is shown on its own,
// with the first pupil of class 4/1 and the first subject where it needs a pupil (class 4/1
// for the results and the weak pupils). Empty: nothing (the program starts as usual).
std::unique_ptr<QWidget> screenshotWindow(store::DataStore& store, platform::Services& services,
                                          main::MainWindow& mainWindow) {
    const QString name = qEnvironmentVariable("VELMORA_SCREENSHOT");
    const auto choose = [](QComboBox* list, int index) {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    };
    quiz::QuizContext pupil;
    pupil.grade = 4;
    pupil.gradeText = QStringLiteral("4");
    pupil.section = 1;
    pupil.subject = 0;
    pupil.pupil = 1;
    if (const auto names = main::SignIn(store).pupilItems(QStringLiteral("4"), QStringLiteral("1"));
        names && names->size() > 1)
        pupil.pupilName = names->at(1);
    if (name == QLatin1String("f1")) {
        choose(mainWindow.c, 4);
        choose(mainWindow.c1, 1);
        choose(mainWindow.Co, 1);
        choose(mainWindow.c2, 0);
        return nullptr;
    }
    if (name == QLatin1String("Form4"))
        return std::make_unique<main::AdminMenu>(store, services);
    if (name == QLatin1String("Form19")) {
        pupil.subjectName = mainWindow.c2->itemText(0);
        auto quizWindow = std::make_unique<quiz::QuizWindow>(store, services, pupil);
        if (quizWindow->Co->count() > 0)
            choose(quizWindow->Co, 0);
        return quizWindow;
    }
    if (name == QLatin1String("Form13")) {
        auto level = std::make_unique<results::LevelViewWindow>(store);
        level->handOver(mainWindow.c2->itemText(0), 0, 4, 1, 1);
        return level;
    }
    if (name == QLatin1String("Form26")) {
        auto permissions = std::make_unique<quiz::PermissionsWindow>(store, services);
        choose(permissions->a, 4);
        choose(permissions->a1, 0);
        choose(permissions->Cox, 0);
        if (permissions->co->count() > 1)
            choose(permissions->co, 1);
        return permissions;
    }
    if (name == QLatin1String("Form23"))
        return std::make_unique<authoring::CodeListWindow>(store, services, authoring::CodeList::Subjects);
    if (name == QLatin1String("Form25"))
        return std::make_unique<authoring::QuestionEditorWindow>(store, services);
    if (name == QLatin1String("Form27"))
        return std::make_unique<authoring::AnswersLogWindow>(store, services);
    if (name == QLatin1String("Form2"))
        return std::make_unique<reports::ImportWindow>(store, services);
    if (name == QLatin1String("Form14"))
        return std::make_unique<reports::ViolationsRegisterWindow>(store, services);
    if (name == QLatin1String("Form30")) {
        auto weak = std::make_unique<reports::WeakPupilsWindow>(store, services);
        choose(weak->a1, 0);
        if (weak->b2->count() > 0)
            choose(weak->b2, std::min(7, weak->b2->count() - 1));
        return weak;
    }
    if (name == QLatin1String("Form8")) {
        auto results = std::make_unique<results::ResultsWindow>(store, services);
        choose(results->a1, 0);
        return results;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    resources::initialise();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    platform::installFontSubstitutions();
    QApplication::setFont(platform::windowFont());
    platform::applyLook(app);

    platform::QtDialogs dialogs;
    platform::QtModalOpener modal;
    platform::SystemClock clock;
    platform::TimeSeededRandom random;
    // Reports no printer takes go into printouts/ of the data folder (the executable's).
    platform::SystemPrinter printer(dialogs,
                                    QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    platform::ImmediateExiter exiter;
    platform::FileLockInstanceGuard instance;
    platform::Services services{dialogs, modal, clock, random, printer, exiter, instance};
    app.setFailureServices(&dialogs, &exiter);

    // The data folder is the folder of the executable.
    store::DataStore store(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());

    main::MainWindow window(store, services);
    try {
        if (!window.startUp())
            return 0;
    } catch (const store::StoreError& error) {
        platform::GuardedApplication::reportFatal(QString::fromUtf8(error.what()), &dialogs,
                                                  &exiter);
    }
    if (const auto shot = screenshotWindow(store, services, window)) {
        shot->show();
        return QApplication::exec();
    }
    window.show();
    return QApplication::exec();
}
