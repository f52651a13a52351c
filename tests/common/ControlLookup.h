#pragma once
// Finds a control of a window or dialog by its objectName, the name each control keeps from the form.
// A missing control fails the test at once instead of crashing it.
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

template <typename T, typename Root> T *control(const Root &root, const char *name)
{
    T *found = (&*root)->template findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control named ") + name);
    return found;
}
