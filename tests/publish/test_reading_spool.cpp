// The spool on real files: readings come back in order across a reopen, only what the
// cursor has not passed; a reading cut short and a torn cursor slot are survived; the
// size limit and a second user of the folder are refused; acknowledged files are cut back.
#include "ReadingSpool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string payload(int n) {
    return "{\"seq\":" + std::to_string(n) + ",\"pad\":\"" + std::string(n % 7, 'x') + "\"}";
}

// Everything the spool hands out from here on.
std::vector<std::string> drain(ReadingSpool& spool, std::vector<qint64>* ends = nullptr) {
    std::vector<std::string> out;
    std::string p;
    qint64 end = 0;
    while (spool.next(&p, &end)) {
        out.push_back(p);
        if (ends) {
            ends->push_back(end);
        }
    }
    return out;
}

void fill(ReadingSpool& spool, int from, int to) {
    for (int n = from; n <= to; ++n) {
        ASSERT_EQ(spool.appendPayload(payload(n)), ReadingSpool::AppendResult::Appended);
    }
    ASSERT_TRUE(spool.sync());
}

} // namespace

TEST(ReadingSpool, HandsOutOnlySyncedReadingsInOrderAndKeepsTheUnacknowledgedAcrossAReopen) {
    QTemporaryDir dir;
    QString error;
    {
        ReadingSpool spool;
        ASSERT_TRUE(spool.open(dir.path(), 0, &error)) << error.toStdString();
        ASSERT_EQ(spool.appendPayload(payload(1)), ReadingSpool::AppendResult::Appended);
        std::string p;
        qint64 end = 0;
        EXPECT_FALSE(spool.next(&p, &end)) << "handed out before it was durable";
        ASSERT_TRUE(spool.sync());
        fill(spool, 2, 10);
        std::vector<qint64> ends;
        const std::vector<std::string> out = drain(spool, &ends);
        ASSERT_EQ(out.size(), 10u);
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(out[n - 1], payload(n));
        }
        spool.acknowledge(ends[3], 4); // readings 1..4
        EXPECT_EQ(spool.pendingCount(), 6);
        ASSERT_TRUE(spool.writeCursor());
        spool.acknowledge(ends[5], 2); // 5, 6: the cursor is written when the spool closes
    }
    // 1..6 acknowledged: 7..10 wait.
    ReadingSpool spool;
    ASSERT_TRUE(spool.open(dir.path(), 0, &error)) << error.toStdString();
    EXPECT_EQ(spool.pendingCount(), 4);
    const std::vector<std::string> again = drain(spool);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again.front(), payload(7));
    EXPECT_EQ(again.back(), payload(10));
}

TEST(ReadingSpool, DamageAtTheEndIsCutAndATornCursorSlotFallsBackToTheOther) {
    struct Case {
        const char* what;
        int chopSpool;       // bytes cut off the spool's end
        bool tearNewestSlot; // the last cursor write torn
        size_t expected;     // readings handed out after the reopen
        int first;           // the first of them
    };
    const Case cases[] = {
        {"intact", 0, false, 6, 5},
        {"last reading cut short", 3, false, 5, 5},
        {"last header cut short", static_cast<int>(payload(10).size()) + 5, false, 5, 5},
        {"newest cursor slot torn", 0, true, 8, 3},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QString error;
        {
            ReadingSpool spool;
            ASSERT_TRUE(spool.open(dir.path(), 0, &error));
            fill(spool, 1, 10);
            std::vector<qint64> ends;
            drain(spool, &ends);
            spool.acknowledge(ends[1], 2);
            ASSERT_TRUE(spool.writeCursor()); // slot A: after 2
            spool.acknowledge(ends[3], 2);
            ASSERT_TRUE(spool.writeCursor()); // slot B: after 4
        }
        if (c.chopSpool > 0) {
            QFile f(dir.filePath("spool"));
            ASSERT_TRUE(f.resize(f.size() - c.chopSpool));
        }
        if (c.tearNewestSlot) {
            QFile f(dir.filePath("cursor"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // The newest slot holds the higher generation; garble its offset.
            QByteArray bytes = f.readAll();
            const int newest = bytes[0] > bytes[24] ? 0 : 24;
            bytes[newest + 9] = static_cast<char>(bytes[newest + 9] ^ 0x5A);
            f.seek(0);
            f.write(bytes);
        }
        ReadingSpool spool;
        ASSERT_TRUE(spool.open(dir.path(), 0, &error)) << c.what << ": " << error.toStdString();
        const std::vector<std::string> out = drain(spool);
        ASSERT_EQ(out.size(), c.expected) << c.what;
        EXPECT_EQ(out.front(), payload(c.first)) << c.what;
        EXPECT_EQ(spool.pendingCount(), static_cast<qint64>(c.expected)) << c.what;
        // New readings follow the last whole one.
        fill(spool, 11, 11);
        const std::vector<std::string> more = drain(spool);
        ASSERT_EQ(more.size(), 1u) << c.what;
        EXPECT_EQ(more[0], payload(11)) << c.what;
    }
}

TEST(ReadingSpool, LimitIsRefusedAndAnAcknowledgedFileIsCutBack) {
    QTemporaryDir dir;
    QString error;
    ReadingSpool spool;
    const qint64 limit = 200;
    ASSERT_TRUE(spool.open(dir.path(), limit, &error));
    int n = 0;
    while (spool.appendPayload(payload(++n)) == ReadingSpool::AppendResult::Appended) {
    }
    EXPECT_LE(spool.fileSize(), limit);
    EXPECT_GT(n, 2);
    ASSERT_TRUE(spool.sync());
    std::vector<qint64> ends;
    drain(spool, &ends);
    spool.acknowledge(ends.back(), static_cast<qint64>(ends.size()));
    EXPECT_EQ(spool.pendingCount(), 0);
    ASSERT_TRUE(spool.compact(0));
    EXPECT_EQ(spool.fileSize(), ReadingSpool::headerSize);
    EXPECT_EQ(spool.appendPayload(payload(n)), ReadingSpool::AppendResult::Appended);
    ASSERT_TRUE(spool.sync());
    const std::vector<std::string> out = drain(spool);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], payload(n));
    spool.close();
    // Cut back and reopened: only the new reading waits.
    ASSERT_TRUE(spool.open(dir.path(), limit, &error));
    EXPECT_EQ(spool.pendingCount(), 1);
}

TEST(ReadingSpool, OneUserPerFolderAndAForeignFileIsRefused) {
    QTemporaryDir dir;
    QString error;
    ReadingSpool first;
    ASSERT_TRUE(first.open(dir.path(), 0, &error));
    ReadingSpool second;
    EXPECT_FALSE(second.open(dir.path(), 0, &error));
    EXPECT_TRUE(error.contains("in use by process")) << error.toStdString();
    first.close();

    QTemporaryDir other;
    QFile f(other.filePath("spool"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("NO, Time, MMode\n");
    f.close();
    EXPECT_FALSE(second.open(other.path(), 0, &error));
    EXPECT_TRUE(error.contains("is not a spool")) << error.toStdString();
}

TEST(ReadingSpool, Crc32IsTheIeeeOne) {
    EXPECT_EQ(spoolCrc32("123456789", 9), 0xCBF43926u);
}
