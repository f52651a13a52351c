// The port registry: one holder per port, a refusal that names what holds it, two names of one port taken as
// one, and a claim that gives its port back when it ends, however it ends.
#include "PortRegistry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Claims on this path succeed even though no such device exists, so the registry works by name and
// does not open the port.
const QString Port = QStringLiteral("/dev/ttyCLOUDCFGTEST0");

TEST(PortRegistry, ASecondClaimIsRefusedNamingTheFirstHolder)
{
    const struct {
        PortUse use;
        const char *refusal;
    } cases[] = {
        {PortUse::Gateway, "串口/dev/ttyCLOUDCFGTEST0已打开，用于与网关通讯，请先关闭串口"},
        {PortUse::PlcRead, "串口/dev/ttyCLOUDCFGTEST0正在读取PLC，请先停止"},
        {PortUse::PlcScan, "串口/dev/ttyCLOUDCFGTEST0正在搜索PLC，请先停止"},
        {PortUse::PlcWrite, "串口/dev/ttyCLOUDCFGTEST0正在写入PLC，请先停止"},
        {PortUse::Batch, "串口/dev/ttyCLOUDCFGTEST0正在批量下载，请先停止"},
    };
    // The asker is always PlcRead, so each refusal text depends on the first holder's use, not the
    // asker's. The PlcRead row shows that the same use is refused too.
    for (const auto &c : cases) {
        PortClaim first = PortRegistry::claim(Port, c.use);
        ASSERT_TRUE(first.held());
        EXPECT_EQ(PortRegistry::holder(Port), c.use);
        QString error;
        const PortClaim second = PortRegistry::claim(Port, PortUse::PlcRead, &error);
        EXPECT_FALSE(second.held());
        EXPECT_EQ(error, QString::fromUtf8(c.refusal));
        // Once released, holder() tests false, which means nothing holds the port.
        first.release();
        EXPECT_FALSE(PortRegistry::holder(Port));
    }
}

TEST(PortRegistry, TwoNamesOfOnePortAreOnePort)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ttyTarget"));
    // Creates a real file so the link has something to point to, letting the registry see both
    // paths as one port.
    QFile(target).open(QIODevice::WriteOnly);
    const QString link = dir.filePath(QStringLiteral("by-path-link"));
    ASSERT_TRUE(QFile::link(target, link));

    const PortClaim claim = PortRegistry::claim(link, PortUse::Batch);
    ASSERT_TRUE(claim.held());
    QString error;
    EXPECT_FALSE(PortRegistry::claim(target, PortUse::Gateway, &error).held());
    // The refusal quotes the path the second caller passed, not the linked name that holds the
    // claim.
    EXPECT_TRUE(error.contains(target)) << error.toStdString(); // named as the one asking named it
    // Leading spaces are dropped before the lookup.
    EXPECT_EQ(PortRegistry::holder(QStringLiteral("  ") + target), PortUse::Batch);
}

TEST(PortRegistry, AClaimGivesItsPortBackWhenItEndsAndOnlyItsOwn)
{
    {
        // This claim ends at the closing brace; if that did not free the port, the claim at 145
        // would be refused.
        const PortClaim scoped = PortRegistry::claim(Port, PortUse::PlcScan);
        ASSERT_TRUE(scoped.held());
    }
    PortClaim moved;
    {
        PortClaim claim = PortRegistry::claim(Port, PortUse::PlcScan);
        ASSERT_TRUE(claim.held());
        // After the move, the moved-from claim's end at the brace gives nothing back, so the port
        // stays held.
        moved = std::move(claim);
    }
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(PortRegistry::holder(Port), PortUse::PlcScan);

    // A stale claim released late leaves the port's new holder alone.
    PortClaim stale = std::move(moved);
    stale.release();
    const PortClaim next = PortRegistry::claim(Port, PortUse::PlcWrite);
    ASSERT_TRUE(next.held());
    // Releasing a second time does nothing, even though the port has since been claimed again.
    stale.release();
    EXPECT_EQ(PortRegistry::holder(Port), PortUse::PlcWrite);
}

TEST(PortRegistry, OfManyThreadsAskingAtOnceExactlyOneHoldsThePort)
{
    std::atomic<int> held{0};
    // The claims stay in this vector until the test ends, so the winner keeps the port while the
    // other threads ask. If they were dropped early, a later thread could succeed too.
    std::vector<PortClaim> claims(16);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < claims.size(); ++i)
        threads.emplace_back([&, i] {
            claims[i] = PortRegistry::claim(Port, PortUse::Batch);
            held += claims[i].held() ? 1 : 0;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(held.load(), 1);
}

} // namespace
