#include "RecordRowSink.h"

RecordTableSink::RecordTableSink(RecordTable* table) : m_table(table) {
    m_table->beginAppendBatch();
}

RecordTableSink::~RecordTableSink() {
    m_table->endAppendBatch();
}

RecordTable::TextId RecordTableSink::internText(QStringView text) {
    return m_table->internText(text);
}

std::uint64_t RecordTableSink::encodeTime(QStringView text) {
    return m_table->encodeTime(text);
}

void RecordTableSink::append(const RecordTable::EncodedRow& row) {
    m_table->appendEncoded(row);
}

int RecordTableSink::rowCount() const {
    return m_table->rowCount();
}

void RecordTableSink::discardRowsFrom(int rowCount) {
    m_table->discardBatchRowsFrom(rowCount);
}

RecordRowStream::RecordRowStream(RowFunction onRow, std::function<void()> startOver,
                                 QStringConverter::Encoding encoding)
    : m_pool(encoding), m_onRow(std::move(onRow)), m_startOver(std::move(startOver)) {}

RecordTable::TextId RecordRowStream::internText(QStringView text) {
    return m_pool.internText(text);
}

void RecordRowStream::append(const RecordTable::EncodedRow& row) {
    ++m_rows;
    m_onRow(row);
}

void RecordRowStream::discardRowsFrom(int rowCount) {
    if (rowCount >= m_rows) {
        return;
    }
    // Rows handed on cannot be taken back one by one: the reader only ever drops a whole
    // read, and the rows come again from the first.
    Q_ASSERT(rowCount == 0);
    m_rows = 0;
    m_startOver();
}
