// The operator a download record names: the login's name, also when the program was started without the
// environment variables a login sets.
#include "DownloadRecord.h"

#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

TEST(OperatorName, WithoutTheLoginVariablesItIsTheAccountsName)
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(id.waitForFinished(5000));
    const QString account = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(account.isEmpty());

    const char *variables[] = {"USER", "LOGNAME", "USERNAME"};
    QList<QByteArray> saved;
    for (const char *v : variables)
        saved << qgetenv(v);
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < int(std::size(variables)); ++i)
            if (!saved[i].isNull())
                qputenv(variables[i], saved[i]);
    });
    qputenv("USER", "someone-else");
    EXPECT_EQ(operatorName(), QStringLiteral("someone-else")); // the login's own word comes first
    for (const char *v : variables)
        qunsetenv(v);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    EXPECT_EQ(operatorName(), account);
}
