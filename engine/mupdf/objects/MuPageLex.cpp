// A light pass over the raw content: operand counts of the operators that have a fixed number.

#include "engine/mupdf/objects/MuPageModel.h"
#include <cstring>
#include <map>

namespace mupm {

namespace {

// The six white-space characters of PDF, the null byte among them. Test this before Delim, since
// strchr there also matches a null byte, as the end of its own string.
bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool Delim(char c) { return std::strchr("()<>[]{}/%", c) != nullptr; }

// Operators that take a varying number of operands, such as sc, scn, SC and SCN, are left out, so
// CountBadOperands passes them whatever stands before them.
const std::map<std::string, int>& Counts()
{
    static const std::map<std::string, int> counts = {
        {"w", 1},  {"J", 1},   {"j", 1},   {"M", 1},   {"d", 2},  {"ri", 1}, {"i", 1},  {"gs", 1}, {"q", 0},  {"Q", 0},
        {"cm", 6}, {"m", 2},   {"l", 2},   {"c", 6},   {"v", 4},  {"y", 4},  {"h", 0},  {"re", 4}, {"S", 0},  {"s", 0},
        {"f", 0},  {"F", 0},   {"f*", 0},  {"B", 0},   {"B*", 0}, {"b", 0},  {"b*", 0}, {"n", 0},  {"W", 0},  {"W*", 0},
        {"BT", 0}, {"ET", 0},  {"Tc", 1},  {"Tw", 1},  {"Tz", 1}, {"TL", 1}, {"Tf", 2}, {"Tr", 1}, {"Ts", 1}, {"Td", 2},
        {"TD", 2}, {"Tm", 6},  {"T*", 0},  {"Tj", 1},  {"TJ", 1}, {"'", 1},  {"\"", 3}, {"d0", 2}, {"d1", 6}, {"CS", 1},
        {"cs", 1}, {"G", 1},   {"g", 1},   {"RG", 3},  {"rg", 3}, {"K", 4},  {"k", 4},  {"sh", 1}, {"Do", 1}, {"MP", 1},
        {"DP", 2}, {"BMC", 1}, {"BDC", 2}, {"EMC", 0}, {"BX", 0}, {"EX", 0}};
    return counts;
}

} // namespace

// Walks the bytes once, adding up operands until an operator comes, then compares and starts from
// 0 again. "1 0 0 rg" gives 3 operands and passes; "1 0 rg" gives 2 and adds one to the result.
// Only the number is checked, not the type or value of an operand.
int CountBadOperands(const std::string& s)
{
    int bad = 0, operands = 0, compat = 0;
    size_t i = 0;
    const size_t n = s.size();
    // Starts with i on the opening parenthesis and leaves it just past the matching one. A string
    // that never closes leaves i at n or one past it, so a read of s[i] afterwards has to stand
    // behind a check against n.
    auto skipString = [&] {
        int depth = 0;
        for (; i < n; ++i) {
            if (s[i] == '\\') {
                // Steps over the escaped character, so that an escaped parenthesis does not change
                // the depth.
                ++i;
            } else if (s[i] == '(') {
                ++depth;
            } else if (s[i] == ')' && --depth == 0) {
                ++i;
                return;
            }
        }
    };
    while (i < n) {
        const char c = s[i];
        if (Space(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && s[i] != '\n' && s[i] != '\r')
                ++i;
        } else if (c == '(') {
            skipString();
            ++operands;
        } else if (c == '<' && i + 1 < n && s[i + 1] == '<') {
            // A dictionary operand (of BDC, DP or inline image): skip to its balanced end.
            int depth = 0;
            for (; i + 1 < n; ++i) {
                if (s[i] == '(') {
                    skipString();
                    // The loop's own ++i would otherwise skip the byte after the string, which may
                    // open or close a dictionary.
                    --i;
                } else if (s[i] == '<' && s[i + 1] == '<') {
                    ++depth;
                    ++i;
                } else if (s[i] == '>' && s[i + 1] == '>' && --depth == 0) {
                    i += 2;
                    break;
                }
            }
            ++operands;
        } else if (c == '<') {
            while (i < n && s[i] != '>')
                ++i;
            ++i;
            ++operands;
        } else if (c == '[') {
            // An array counts as one operand; strings inside may hold brackets.
            int depth = 0;
            for (; i < n; ++i) {
                if (s[i] == '(') {
                    skipString();
                    --i;
                } else if (s[i] == '[') {
                    ++depth;
                } else if (s[i] == ']' && --depth == 0) {
                    ++i;
                    break;
                }
            }
            ++operands;
        } else if (c == '/') {
            ++i;
            while (i < n && !Space(s[i]) && !Delim(s[i]))
                ++i;
            ++operands;
        } else if (Delim(c)) {
            ++i; // a stray delimiter: the interpreter reports it
        } else {
            const size_t start = i;
            while (i < n && !Space(s[i]) && !Delim(s[i]))
                ++i;
            const std::string tok = s.substr(start, i - start);
            const char f = tok[0];
            // The first character is enough to tell a number: no operator in Counts begins with a
            // digit, a sign or a point.
            if ((f >= '0' && f <= '9') || f == '-' || f == '+' || f == '.') {
                ++operands;
                continue;
            }
            if (tok == "true" || tok == "false" || tok == "null") {
                ++operands;
                continue;
            }
            if (tok == "BI") {
                // Inline image: the dictionary up to ID, then data up to a white-space EI.
                const size_t id = s.find("ID", i);
                size_t ei = id == std::string::npos ? n : id + 2;
                // Image data may hold the letters EI by chance, so they end the image only with
                // white space before them and white space or the end of the content after them.
                // Without such an EI, the rest of the content is taken as image data.
                while (ei < n) {
                    ei = s.find("EI", ei);
                    if (ei == std::string::npos) {
                        ei = n;
                        break;
                    }
                    if (Space(s[ei - 1]) && (ei + 2 >= n || Space(s[ei + 2])))
                        break;
                    ei += 2;
                }
                i = ei + 2;
                operands = 0;
                continue;
            }
            if (tok == "BX")
                ++compat;
            else if (tok == "EX" && compat > 0)
                --compat;
            const auto it = Counts().find(tok);
            // Between BX and EX surplus operands pass, but missing ones still count: there, 5
            // operands before rg are accepted and 2 are bad.
            if (it != Counts().end() && operands != it->second && !(compat > 0 && operands > it->second))
                ++bad;
            // An operator that is not in Counts uses up its operands as well, so they are not
            // charged to the next one.
            operands = 0;
        }
    }
    return bad;
}

} // namespace mupm
