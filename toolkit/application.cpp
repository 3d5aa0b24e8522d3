// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"

#include "toolkit/error_report.h"
#include "toolkit/form.h"
#include "toolkit/qt/modifier_repeat.h"
#include "toolkit/qt/session_end.h"

#include "tasks/exceptions.h"
#include "tasks/path_names.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#endif

TApplication* Application = nullptr;

namespace {

#ifdef _WIN32
// The program file's full path, in the ANSI code page as the list's bytes are.
std::string processExeName(const std::string&) {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
#else
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Where a name without a slash was found by the shell: the first PATH entry that runs.
std::string searchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return "";
        rest.remove_prefix(colon + 1);
    }
}

// The program file's full path, under the name it was started by when that name leads to this
// same program (a link to it names its own list file and title). Any other name in argv[0], as
// "exec -a" or a login shell's leading "-" give, plays no part.
std::string processExeName(const std::string& startedAs) {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<size_t>(length) : 0);
    if (ExtractFileName(startedAs).empty())
        return path;
    const std::string candidate = startedAs.find('/') != std::string::npos
                                      ? ExpandFileName(startedAs)
                                      : searchPath(startedAs);
    return !candidate.empty() && sameFile(candidate, path) ? ExpandFileName(candidate) : path;
}
#endif

// Catches what a Qt event of our own making lets escape, as a last line behind Deliver.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (Application)
                Application->HandleException(std::current_exception());
            return true;
        }
    }
};

struct FailureText {
    std::string className;
    std::string message;
    const void* address = nullptr;
};

FailureText describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return {e.ClassName(), e.Message(), e.Address()};
    } catch (const std::bad_alloc&) {
        return {"EOutOfMemory", "Out of memory", nullptr};
    } catch (const std::exception& e) {
        return {"Exception", e.what(), nullptr};
    } catch (...) {
        return {"Exception", "Unknown failure", nullptr};
    }
}

} // namespace

std::string ProgramFileName(const char* startedAs) {
    return processExeName(startedAs ? startedAs : "");
}

TApplication::TApplication(const char* programName)
    : m_programName(programName ? programName : "wistrel") {
    // Qt sees the program name alone, so no toolkit option on the command line changes anything.
    m_argv[0] = m_programName.data();
    m_argv[1] = nullptr;
    // Qt scales the window by the screen's whole-number ratio (2 at 192 dpi), and the window's
    // own font-height rule does the rest of the density (1.25 at 120 dpi, 1.75 at 168). The user's
    // own Qt scaling settings stand.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR_ROUNDING_POLICY"))
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    m_qt = std::make_unique<GuardedApplication>(m_argc, m_argv);
    m_qt->setQuitOnLastWindowClosed(false);
#ifndef _WIN32
    // Windows repeats a held modifier's key-down itself.
    new ModifierRepeat(m_qt.get());
#endif
    new SessionEnd(
        [this] { Terminate(); },
        [this]() -> quintptr { return m_mainForm ? m_mainForm->Window()->internalWinId() : 0; },
        m_qt.get());
    m_exeName = ProgramFileName(programName);
    m_title = ApplicationTitleFor(m_exeName);
    Application = this;
}

TApplication::~TApplication() {
    while (!m_forms.empty())
        delete m_forms.back();
    if (Application == this)
        Application = nullptr;
}

void TApplication::RegisterForm(TForm* form) {
    m_forms.push_back(form);
    if (!m_mainForm)
        m_mainForm = form;
}

void TApplication::RemoveForm(TForm* form) {
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
    if (m_mainForm == form)
        m_mainForm = nullptr;
}

void TApplication::AfterConstruction(TForm* form) {
    Deliver([form] { form->DoCreate(); });
}

void TApplication::Run() {
    if (m_mainForm)
        m_mainForm->Show();
    if (!m_terminated)
        m_qt->exec();
    m_terminated = true;
    while (!m_forms.empty())
        delete m_forms.back();
}

void TApplication::Terminate() {
    QTimer::singleShot(0, m_qt.get(), [this] {
        m_terminated = true;
        QCoreApplication::quit();
    });
}

void TApplication::HandleException(std::exception_ptr failure) {
    try {
        ShowErrorReport(m_title, ErrorReportText(describe(failure).message));
    } catch (...) {
        // A report that cannot be shown has nowhere else to go.
    }
}

void TApplication::ShowFatal(std::exception_ptr failure) {
    const FailureText text = describe(failure);
    ShowFatalReport(
        FatalReportText(text.className, ExtractFileName(m_exeName), text.address, text.message));
    std::exit(1);
}
