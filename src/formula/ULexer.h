#pragma once
// Placeholder until the lexer lands: the token base class.
class TToken
{
public:
    virtual ~TToken() = default;
    int Kind = 0;
};
