// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class TForm;

// The one application object: the event loop, the forms it created, the title, and the reports
// that show every failure escaping a handler.
class TApplication : public TObject {
public:
    explicit TApplication(const char* programName);
    ~TApplication() override;

    void Initialize() {}
    template <class T> void CreateForm(T*& reference);
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    const std::string& Title() const { return m_title; }
    const std::string& ExeName() const { return m_exeName; }
    TForm* MainForm() const { return m_mainForm; }
    const std::vector<TForm*>& Forms() const { return m_forms; }

    void HandleException(std::exception_ptr failure);

    // Every handler runs through here, so that no failure crosses the event loop.
    template <class F> void Deliver(F&& handler) noexcept {
        try {
            handler();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // Forgets a form that is being destroyed.
    void RemoveForm(TForm* form);

private:
    void RegisterForm(TForm* form);
    void AfterConstruction(TForm* form);
    [[noreturn]] void ShowFatal(std::exception_ptr failure);

    int m_argc = 1;
    char* m_argv[2];
    std::string m_programName;
    std::unique_ptr<QApplication> m_qt;
    std::string m_exeName;
    std::string m_title;
    std::vector<TForm*> m_forms;
    TForm* m_mainForm = nullptr;
    bool m_terminated = false;
};

extern TApplication* Application;

// The running program's file, full path, as ExeName gives it: known before the toolkit starts.
std::string ProgramFileName(const char* startedAs);

// Calls an event's handler, when one is bound, through Deliver: every event of every control goes
// to the program this one way.
template <class Handler, class... Args> void CallHandler(const Handler& handler, Args&&... args) {
    if (handler)
        Application->Deliver([&] { handler(args...); });
}

template <class T> void TApplication::CreateForm(T*& reference) {
    reference = nullptr;
    T* form = nullptr;
    try {
        form = new T();
    } catch (...) {
        reference = nullptr;
        ShowFatal(std::current_exception());
    }
    reference = form;
    RegisterForm(form);
    AfterConstruction(form);
}
