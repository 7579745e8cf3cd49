#pragma once

// --csv FILE: one row per generation or frame with the series a command
// plots, under a header row; numbers in the C locale. The file is written as
// the run goes, so an interrupted run leaves the rows it reached.

#include "cli/option_parser.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

// The columns of a command's rows, the first naming the step ("generation"
// or "frame"). A command names them once, for its help and its header row.
using CsvColumns = std::span<const char* const>;

// Declares --csv FILE, its help naming the columns.
inline OptionParser& AddCsvOption(OptionParser& parser, CsvColumns columns)
{
    std::string help = std::string("write one CSV row a ") + columns.front() + " (a header row first): ";
    for (std::size_t n = 0; n < columns.size(); ++n)
        help += (n ? ", " : "") + std::string(columns[n]);
    return parser.Text("--csv", "FILE", help).Output();
}

class SeriesCsv {
public:
    // Nothing when `path` is not given. A file that cannot be created is a UsageError.
    static std::unique_ptr<SeriesCsv> Open(const std::optional<std::string>& path, CsvColumns columns)
    {
        if (!path)
            return nullptr;
        std::FILE* file = std::fopen(path->c_str(), "wb");
        if (!file)
            throw UsageError("--csv: cannot create " + *path);
        auto csv = std::unique_ptr<SeriesCsv>(new SeriesCsv(file, *path));
        std::string header;
        for (const char* column : columns) {
            if (!header.empty())
                header += ',';
            header += column;
        }
        csv->Line(header);
        return csv;
    }
    ~SeriesCsv()
    {
        if (file_)
            std::fclose(file_);
    }
    SeriesCsv(const SeriesCsv&) = delete;
    SeriesCsv& operator=(const SeriesCsv&) = delete;

    // One row of whole numbers.
    void Row(std::initializer_list<int64_t> values)
    {
        std::string line;
        for (int64_t value : values) {
            if (!line.empty())
                line += ',';
            line += std::to_string(value);
        }
        Line(line);
    }
    // One row of whole numbers and then reals (shortest text that reads back exactly).
    void Row(std::initializer_list<int64_t> values, std::initializer_list<double> reals)
    {
        std::string line;
        for (int64_t value : values) {
            if (!line.empty())
                line += ',';
            line += std::to_string(value);
        }
        for (double value : reals) {
            char text[64];
            const auto end = std::to_chars(text, text + sizeof text, value).ptr;
            if (!line.empty())
                line += ',';
            line.append(text, end);
        }
        Line(line);
    }
    // Flushes and closes; a write that failed (a full disk) is a UsageError.
    void Close()
    {
        const bool failed = std::ferror(file_) != 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (failed || !closed)
            throw UsageError("--csv: cannot write " + path_);
    }

private:
    SeriesCsv(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    void Line(const std::string& line)
    {
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
    }
    std::FILE* file_;
    std::string path_;
};

} // namespace cli
