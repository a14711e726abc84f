/*
 * Converts between the queue file's text and a deque of JSON records. Parse cuts the bytes into
 * lines and puts each through increasingly costly checks, ending with IsRecord, so what it returns
 * has the fields the uploader reads. Serialize writes the same one-line form back.
 */
#include "services/AnalyticsQueue.h"

// The size test together with the four lookups rules out extra keys. Parameter values must be
// integers or strings, so 1.5, true, null or a nested object rejects the whole record.
bool AnalyticsQueue::IsRecord(const nlohmann::json& r) {
    if (!r.is_object() || r.size() != 4) return false;
    auto id = r.find("id"), time = r.find("time"), name = r.find("name"), params = r.find("params");
    if (id == r.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
    if (time == r.end() || !time->is_number_integer()) return false;
    if (name == r.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) return false;
    if (params == r.end() || !params->is_object()) return false;
    for (auto& [key, value] : params->items())
        if (!value.is_number_integer() && !value.is_string()) return false;
    return true;
}

namespace {

// Only a line that reads as an object can be a record: after an optional byte-order mark and
// JSON white space it opens with '{' and closes with '}'. Most broken lines fail this without
// the cost of a full parse and its error message.
bool CanBeObject(std::string_view line) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
    const size_t first = line.find_first_not_of(" \t\n\r");
    // A line of white space alone ends here and counts as skipped, unlike an empty line, which
    // Parse passes over uncounted.
    if (first == std::string_view::npos) return false;
    const size_t last = line.find_last_not_of(" \t\n\r");
    return line[first] == '{' && line[last] == '}';
}

}  // namespace

AnalyticsQueue::Loaded AnalyticsQueue::Parse(std::string_view bytes) {
    Loaded out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a newline runs to the end of the bytes and is judged like the
        // others; a record cut short fails the checks below.
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? bytes.size() : end + 1;
        if (line.empty()) continue;
        // Tested before parsing, so an oversized line costs no JSON work.
        if (line.size() > kMaxLineBytes) {
            ++out.skippedLines;
            continue;
        }
        if (!CanBeObject(line)) {
            ++out.skippedLines;
            continue;
        }
        // The false argument turns parse exceptions off; bad text gives a discarded value instead.
        nlohmann::json record = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (record.is_discarded() || !IsRecord(record)) {
            ++out.skippedLines;
            continue;
        }
        out.events.push_back(std::move(record));
    }
    return out;
}

std::string AnalyticsQueue::Serialize(const std::deque<nlohmann::json>& events) {
    std::string out;
    for (const auto& e : events) {
        // Invalid UTF-8 is replaced instead of throwing. Newlines inside strings are escaped by
        // the dump, so a record cannot spread over two lines.
        out += e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}
