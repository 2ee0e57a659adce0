#pragma once

// The source formatter behind "Форматировать текст" of the text editors'
// tool bars: the script editor module installs it; without one the command
// is not offered. It returns the formatted text or raises with the reason it
// left the text alone.

#include <functional>
#include <string>

using SourceFormatter = std::function<std::string(const std::string& Text)>;
// Returns the previous one.
SourceFormatter SetSourceFormatter(SourceFormatter Formatter);
bool HasSourceFormatter();
// Formats Text with the installed formatter (Text stays when there is none).
std::string FormatWithSourceFormatter(const std::string& Text);
