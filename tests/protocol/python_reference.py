"""Reference texts from Python's json module for the agreement test.

Reads one request per line from standard input and writes one answer per line:
  J <value>  ->  json.dumps(value)
  R <bits>   ->  the bits of round(x, 2), x given by its 64 bits
  B <encoding> <value>  ->  the hex bytes of json.dumps(value, ensure_ascii=False) in
                            that encoding, then "ok" or "fail" as json.loads reads them
Values come in prefix form, so that nothing here depends on the writer under test:
  n | t | f | i <int> | d <bits> | s <utf-8 hex or -> | a <count> <items> | o <count> (<key hex> <value>)*
"""
import json
import struct
import sys


def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", int(bits)))[0]


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def text_of(token):
    return "" if token == "-" else bytes.fromhex(token).decode("utf-8", "surrogatepass")


def value(tokens, i):
    kind = tokens[i]
    if kind == "n":
        return None, i + 1
    if kind == "t":
        return True, i + 1
    if kind == "f":
        return False, i + 1
    if kind == "i":
        return int(tokens[i + 1]), i + 2
    if kind == "d":
        return double_of(tokens[i + 1]), i + 2
    if kind == "s":
        return text_of(tokens[i + 1]), i + 2
    if kind == "a":
        items, i = [], i + 2
        for _ in range(int(tokens[i - 1])):
            item, i = value(tokens, i)
            items.append(item)
        return items, i
    if kind == "o":
        members, i = {}, i + 2
        for _ in range(int(tokens[i - 1])):
            key = text_of(tokens[i])
            members[key], i = value(tokens, i + 1)
        return members, i
    raise ValueError("unknown kind " + kind)


def main():
    out = []
    for line in sys.stdin:
        tokens = line.split()
        if tokens[0] == "J":
            v, _ = value(tokens, 1)
            out.append(json.dumps(v))
        elif tokens[0] == "B":
            v, _ = value(tokens, 2)
            data = json.dumps(v, ensure_ascii=False).encode(tokens[1], "surrogatepass")
            try:
                json.loads(data)
                verdict = "ok"
            except ValueError:
                verdict = "fail"
            out.append(data.hex() + " " + verdict)
        elif tokens[0] == "R":
            out.append(str(bits_of(round(double_of(tokens[1]), 2))))
        else:
            raise ValueError("unknown request " + tokens[0])
    sys.stdout.write("\n".join(out) + "\n")


main()
