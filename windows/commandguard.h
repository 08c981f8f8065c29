#pragma once
// Runs a command so that a failure inside it (a file that cannot be read or
// written, a refused picture, memory exhausted, anything the standard
// library throws) ends the command and is shown in one error box; the
// program goes on.

#include <QString>
#include <exception>
#include <new>

#include "model/error.h"
#include "windows/userdialogs.h"

namespace zeltra {

template <class F>
void RunCommand(QWidget* parent, F&& command) {
    try {
        command();
    } catch (const Error& e) {
        UserDialogs::Current().ShowError(QString::fromLocal8Bit(e.what()), parent);
    } catch (const std::bad_alloc&) {
        UserDialogs::Current().ShowError(QStringLiteral("Out of memory"), parent);
    } catch (const std::exception& e) {
        UserDialogs::Current().ShowError(QString::fromLocal8Bit(e.what()), parent);
    }
}

}  // namespace zeltra
