#pragma once

#include <optional>
#include <string>
#include <string_view>

class AnswerReader;

// One connection: check the peer, read its request, pass it to the parent on standard output,
// and send the parent's answer back. A connection that fails a check is dropped without a word;
// losing the parent ends the program with status 0.
void serve(int connection, AnswerReader& answers);

// The client's request without its line feed, or nothing when it does not send exactly one line
// within the limit and the receive time-out.
std::optional<std::string> line(int connection);

// Writes the bytes to the connection until all are written or a write fails.
void reply(int connection, std::string_view bytes);
