// RFC 2231 parameter values: "name*=charset'lang'%XX..." and the sections
// "name*0*=", "name*1=" that continue one value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailtext {

// One parameter as it stands in the field, name in lower case with its
// RFC 2231 marks ("filename*0*"), value without quotes.
struct RawParameter {
    std::string name;
    std::string value;
};

struct JoinedParameter {
    std::string name;   // without marks
    std::string value;  // UTF-8 when `decoded`
    bool decoded = false;
};

// "%XX" as the byte; any other "%" stays.
std::string PercentDecode(std::string_view s);

// Joins the sections of each parameter in section order and decodes the
// extended ones by their charset; a parameter given both plain and in
// RFC 2231 form keeps the RFC 2231 one. Order of first appearance is kept.
std::vector<JoinedParameter> JoinParameters(const std::vector<RawParameter>& raw);

}  // namespace mailtext
