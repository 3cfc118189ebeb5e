#pragma once
// Builds static-library archives member by member for the reader tests:
// header fields are written as given (space-padded), so malformed names and
// sizes are as easy to make as well-formed ones.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::analysis::test {

class ArBuilder {
public:
    ArBuilder() { append("!<arch>\n"); }

    // A member with the given header name and size field; data follows the
    // header and, when pad is set and the data is odd-sized, one '\n'.
    ArBuilder& member(std::string_view name, std::string_view size_field, std::string_view data, bool pad = true) {
        field(name, 16);
        field("0", 12);   // modification time
        field("0", 6);    // owner
        field("0", 6);    // group
        field("644", 8);  // mode
        field(size_field, 10);
        append("`\n");
        append(data);
        if (pad && data.size() % 2 == 1) append("\n");
        return *this;
    }

    // A member whose size field matches its data.
    ArBuilder& member(std::string_view name, std::string_view data) {
        return member(name, std::to_string(data.size()), data);
    }

    ArBuilder& raw(std::string_view bytes) {
        append(bytes);
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void append(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    void field(std::string_view value, std::size_t width) {
        append(value.substr(0, width));
        for (std::size_t i = value.size(); i < width; ++i) bytes_.push_back(' ');
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace quorbel::analysis::test
