#!/usr/bin/env python3
"""Writes the input of one benchmark workload into a directory, the same bytes every time.

  workload.py session DIR     DIR/stdin: a clerk's whole session, fed from a file
  workload.py entry N DIR     DIR/stdin: N records entered in batches of 100, exit
  workload.py search N DIR    DIR/stdin: N records entered in batches of 100, then N searches
                              by staff number and by name, one in ten for a record not held
  workload.py list N DIR      DIR/stdin and DIR/tarvik.txt: N well-formed record lines, listed

The session, entry and search workloads also write DIR/lines: the data file's lines that the
run must leave, for the floor that only appends them and writes the screen.

Every record is well formed: non-empty texts without white space (GBK, as a Chinese console
types them), ages from 18 up, so each line reads back as the record it was written from.
"""

import random
import sys

SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红建国文辉力"
DEGREES = ["本科", "硕士", "博士", "大专", "中专", "高中"]
MAJORS = ["计算机", "会计", "机械", "管理", "外语"]
CITIES = ["北京市", "上海市", "广州市", "深圳市", "杭州市", "南京市", "成都市", "武汉市"]
DISTRICTS = ["朝阳区", "海淀区", "东城区", "西城区", "南山区", "江北区", "高新区"]
ROADS = ["中山", "人民", "解放", "建设", "和平", "长江", "黄河", "友谊"]

EDUCATIONS = [m + d for d in DEGREES for m in MAJORS]


def gbk(text):
    return text.encode("gbk")


def make_record(rng, number):
    name = rng.choice(SURNAMES) + "".join(rng.choice(GIVEN) for _ in range(rng.randint(1, 2)))
    address = "%s%s%s路%d号" % (rng.choice(CITIES), rng.choice(DISTRICTS), rng.choice(ROADS),
                              rng.randint(1, 999))
    return {
        "number": number,
        "name": gbk(name),
        "sex": gbk(rng.choice("男女")),
        "age": rng.randint(18, 65),
        "education": gbk(rng.choice(EDUCATIONS)),
        "wage": rng.randint(200000, 3000000) / 100,
        "address": gbk(address),
        "phone": rng.randint(10000000, 99999999),
    }


def record_line(r):
    """The data file's fixed-width line, as staff_v3 writes it."""
    return b"%16d%16s%10s%10d%30s%15.6f%30s%15d\n" % (
        r["number"], r["name"], r["sex"], r["age"], r["education"], r["wage"], r["address"],
        r["phone"])


def typed_record(r):
    """The eight answers a clerk types for one record, each on its own line."""
    return b"%d\n%s\n%s\n%d\n%s\n%.2f\n%s\n%d\n" % (
        r["number"], r["name"], r["sex"], r["age"], r["education"], r["wage"], r["address"],
        r["phone"])


def entered_batches(records, batch_size=100):
    """Choice 1 and batches of batch_size records, 'e' between them and 'o' after the last."""
    out = [b"1\n%d\n" % batch_size]
    for b in range(0, len(records), batch_size):
        out += [typed_record(r) for r in records[b:b + batch_size]]
        out.append(b"e\n" if b + batch_size < len(records) else b"o\n")
    return out


def session(rng, records):
    """9000 records in batches of 100 ('e' between them), one display of all, 200 searches of
    each mode, 10 deletions, 50 modifications, one listing, exit."""
    out = entered_batches(records)
    out.append(b"2\n")
    for _ in range(200):
        out.append(b"3\n1\n%s\n" % rng.choice(EDUCATIONS).encode("gbk"))
    for _ in range(200):
        out.append(b"3\n2\n%d\n" % rng.choice(records)["number"])
    for _ in range(200):
        out.append(b"3\n3\n%s\n" % rng.choice(records)["name"])
    held = list(records)
    for _ in range(10):  # find by staff number, confirm, delete
        k = rng.randrange(len(held))
        out.append(b"4\n1\n1\n%d\n1\n%d\n" % (held[k]["number"], k))
        del held[k]
    for _ in range(50):  # find by name, confirm, change the wage and the address
        k = rng.randrange(len(held))
        other = make_record(rng, 0)
        out.append(b"4\n2\n2\n%s\n1\n%d\n6\n%.2f\n7\n%s\n9\n" % (
            held[k]["name"], k, other["wage"], other["address"]))
    out.append(b"5\n0\n")
    return b"".join(out)


def searches(rng, records):
    """The records in batches of 100, then as many searches, by staff number and by name in
    turn, most for a record held (a name may be held more than once) and one in ten for a
    staff number or a name that no record has; exit."""
    out = entered_batches(records)
    for i in range(len(records)):
        r = rng.choice(records)
        missing = i % 10 == 9
        if i % 2 == 0:
            out.append(b"3\n2\n%d\n" % (900000 + i if missing else r["number"]))
        else:
            out.append(b"3\n3\n%s\n" % (b"N%d" % i if missing else r["name"]))
    out.append(b"0\n")
    return b"".join(out)


def write_lines(directory, records):
    with open(directory + "/lines", "wb") as f:
        f.write(b"".join(record_line(r) for r in records))


def main(argv):
    rng = random.Random(20240601)  # fixed: the same workload on every machine
    # The records of the session, entry and search workloads are the same, as far as each goes:
    # all start from the same seed.
    if len(argv) == 3 and argv[1] == "session":
        records = [make_record(rng, 100001 + i) for i in range(9000)]
        with open(argv[2] + "/stdin", "wb") as f:
            f.write(session(rng, records))
        write_lines(argv[2], records)
    elif len(argv) == 4 and argv[1] in ("entry", "search") and int(argv[2]) % 100 == 0:
        records = [make_record(rng, 100001 + i) for i in range(int(argv[2]))]
        with open(argv[3] + "/stdin", "wb") as f:
            if argv[1] == "entry":
                f.write(b"".join(entered_batches(records) + [b"0\n"]))
            else:
                f.write(searches(rng, records))
        write_lines(argv[3], records)
    elif len(argv) == 4 and argv[1] == "list":
        lines = int(argv[2])
        with open(argv[3] + "/tarvik.txt", "wb") as f:
            for i in range(lines):
                f.write(record_line(make_record(rng, 100001 + i)))
        with open(argv[3] + "/stdin", "wb") as f:
            f.write(b"5\n0\n")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
