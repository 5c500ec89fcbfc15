// Support for the window tests: one QApplication for the test program, a
// scripted run of the modal dialogs, and a home directory with folders.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <deque>
#include <functional>
#include <string>

#include "platform/qt/modal.h"

namespace mavo::testing {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "mavo3-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs posted events until `done` holds or `ms` pass.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
inline void Pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Answers the program's modal dialogs in order, each step with a function
// that fills the dialog in and returns its result. A dialog with no step left
// fails the test and is cancelled.
class DialogScript {
  public:
    using Step = std::function<int(QDialog&)>;
    DialogScript() {
        previous_ = qt::SetModalDriver([this](QDialog& d) { return Run(d); });
    }
    ~DialogScript() {
        qt::SetModalDriver(previous_);
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog step(s) not run";
    }
    DialogScript& Then(Step s) {
        steps_.push_back(std::move(s));
        return *this;
    }
    size_t Pending() const { return steps_.size(); }
    int Shown() const { return shown_; }

  private:
    int Run(QDialog& d) {
        ++shown_;
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
            return QDialog::Rejected;
        }
        Step s = std::move(steps_.front());
        steps_.pop_front();
        return s(d);
    }
    std::deque<Step> steps_;
    qt::ModalDriver previous_;
    int shown_ = 0;
};

// Presses OK the way the user does: the dialog's own accept() (which may
// refuse and stay open). Returns the result code once the dialog has closed,
// or -1 while it is still open.
inline int PressOk(QDialog& d) {
    d.setResult(-1);
    QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
    return d.result() == QDialog::Accepted ? QDialog::Accepted : -1;
}

}  // namespace mavo::testing
