#pragma once

#include <QApplication>

namespace zv {

// The program's application object. An exception that escapes a slot or an event handler is caught
// here, for every widget of the program, and shown in the error box; the event counts as not handled
// and the program goes on running with its windows, and what the user typed into them, intact.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zv
