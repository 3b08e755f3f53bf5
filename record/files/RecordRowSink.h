#pragma once

#include "RecordTable.h"

#include <QStringView>

#include <cstdint>
#include <functional>

// Where the record file readers put the rows they read, in the table's stored form: texts
// through the table's text pool (8-bit encoding, cut to 20 characters, trailing blanks
// dropped), each row as its codes. A table keeps them (RecordTableSink); a row stream
// hands each row on and keeps none (RecordRowStream). Rows come in file order; a reader
// that gives way to another way of reading drops the rows it handed so far.
class RecordRowSink {
public:
    virtual ~RecordRowSink() = default;
    // The text's stored id and the time stamp's stored code, as RecordTable gives them.
    virtual RecordTable::TextId internText(QStringView text) = 0;
    virtual std::uint64_t encodeTime(QStringView text) = 0;
    // Whether time stamps are kept: when not, a reader leaves a row's time null rather
    // than encode it (a stamp is never a reason to refuse a row).
    virtual bool keepsTime() const = 0;
    virtual void append(const RecordTable::EncodedRow& row) = 0;
    // The rows taken so far.
    virtual int rowCount() const = 0;
    // Drops the rows taken from position rowCount on.
    virtual void discardRowsFrom(int rowCount) = 0;
};

// The rows into a table, announced to its listeners once, when the sink ends.
class RecordTableSink : public RecordRowSink {
public:
    explicit RecordTableSink(RecordTable* table);
    ~RecordTableSink() override;
    RecordTableSink(const RecordTableSink&) = delete;
    RecordTableSink& operator=(const RecordTableSink&) = delete;

    RecordTable::TextId internText(QStringView text) override;
    std::uint64_t encodeTime(QStringView text) override;
    bool keepsTime() const override { return true; }
    void append(const RecordTable::EncodedRow& row) override;
    int rowCount() const override;
    void discardRowsFrom(int rowCount) override;

private:
    RecordTable* m_table;
};

// The rows of one file handed on one at a time and not kept, for a reader of the whole
// file (statistics over a million rows) that needs no table. Each row's text ids index
// pool(), which holds every distinct text met (and no rows); time stamps are not kept.
// Rows cannot be taken back once handed on: when a reader drops them, startOver runs and
// the file's rows come again from the first (only a whole read is ever dropped).
class RecordRowStream : public RecordRowSink {
public:
    using RowFunction = std::function<void(const RecordTable::EncodedRow& row)>;

    RecordRowStream(RowFunction onRow, std::function<void()> startOver,
                    QStringConverter::Encoding encoding = QStringConverter::System);

    const RecordTable& pool() const { return m_pool; }

    RecordTable::TextId internText(QStringView text) override;
    std::uint64_t encodeTime(QStringView) override { return RecordTable::nullText; }
    bool keepsTime() const override { return false; }
    void append(const RecordTable::EncodedRow& row) override;
    int rowCount() const override { return m_rows; }
    void discardRowsFrom(int rowCount) override;

private:
    RecordTable m_pool;
    RowFunction m_onRow;
    std::function<void()> m_startOver;
    int m_rows = 0;
};
