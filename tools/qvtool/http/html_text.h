// Text made safe for an HTML page. Everything a device, a world file, the
// ledger or another station says goes through EscapeHtml before it is put
// into a page: a device named <img src=x onerror=alert(1)> shows as text.
#pragma once

#include <string>

// & < > " ' as character references: safe in element text and in quoted
// attribute values (never put outside text into an unquoted attribute, a
// <script> or a <style>).
std::string EscapeHtml(const std::string &text);
