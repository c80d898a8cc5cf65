#!/usr/bin/env python3
"""A PayPal name-value-pair server for the client's tests.

Serves HTTPS on 127.0.0.1 only, on a free port printed as "PORT <n>". Every request is
appended to the journal file as "<path> <body>", so that a test can check that the
credentials came in the body and not in the address. Requests with a query string are
refused. The server ends itself after --timeout seconds. Standard library only.

Scenarios: "ok" answers GetBalance and two pages of TransactionSearch (100 entries without
ENDDATE, the last minute of them again and 5 older entries with it); "denied" answers every
request with error 10002; "slow" answers GetBalance at once and TransactionSearch only after
30 seconds, so that a client can be cancelled while it waits.
"""

import argparse
import http.server
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

USER, PWD, SIGNATURE = "api_user", "geheim&=+", "sig/nat:ure"


def entry(i, minute_offset, amount):
    hour, minute = divmod(12 * 60 - minute_offset, 60)
    return {
        "L_TIMESTAMP": "2026-12-14T%02d:%02d:00Z" % (hour, minute),
        "L_TIMEZONE": "GMT",
        "L_TYPE": "Payment",
        "L_EMAIL": "buyer%d@example.org" % i,
        "L_NAME": "M&S Shop %d" % i if i == 0 else "Kunde %d" % i,
        "L_TRANSACTIONID": "TX%05d" % i,
        "L_STATUS": "Completed",
        "L_AMT": amount,
        "L_FEEAMT": "-0.35",
        "L_NETAMT": "0",
        "L_CURRENCYCODE": "EUR",
    }


def encode(pairs):
    return "&".join("%s=%s" % (k, urllib.parse.quote(v, safe="")) for k, v in pairs)


def page(entries):
    pairs = [("TIMESTAMP", "2026-12-15T08:00:00Z"), ("ACK", "Success"), ("VERSION", "51.0")]
    for n, e in enumerate(entries):
        pairs += [("%s%d" % (k, n), v) for k, v in e.items()]
    return encode(pairs)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.answer(405, "")

    def do_POST(self):
        length = min(int(self.headers.get("Content-Length", "0")), 1 << 20)
        body = self.rfile.read(length).decode("latin-1")
        with open(self.server.journal, "a") as journal:
            journal.write("%s %s\n" % (self.path, body))
        if "?" in self.path:
            self.answer(400, "")
            return
        fields = dict(urllib.parse.parse_qsl(body, keep_blank_values=True))
        ok = (fields.get("USER"), fields.get("PWD"), fields.get("SIGNATURE")) == (USER, PWD, SIGNATURE)
        if self.server.scenario == "denied" or not ok:
            self.answer(200, encode([("ACK", "Failure"), ("L_ERRORCODE0", "10002"),
                                     ("L_LONGMESSAGE0", "Security header is not valid")]))
            return
        method = fields.get("METHOD")
        if method == "GetBalance":
            self.answer(200, encode([("ACK", "Success"), ("L_AMT0", "123.45"), ("L_CURRENCYCODE0", "EUR"),
                                     ("L_AMT1", "10.00"), ("L_CURRENCYCODE1", "USD")]))
        elif method == "TransactionSearch":
            if self.server.scenario == "slow":
                time.sleep(30)
            if "ENDDATE" not in fields:
                entries = [entry(i, i, "%d.%02d" % (i + 1, i % 100)) for i in range(100)]
            else:
                entries = [entry(99, 99, "100.99")] + [entry(100 + i, 100 + i, "-5.00") for i in range(5)]
            self.answer(200, page(entries))
        else:
            self.answer(200, encode([("ACK", "Failure"), ("L_ERRORCODE0", "81002"),
                                     ("L_LONGMESSAGE0", "Method Specified is not Supported")]))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--scenario", default="ok")
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.journal = args.journal
    server.scenario = args.scenario
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Timer(args.timeout, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
