#!/usr/bin/env python3
"""A FinTS PIN/TAN bank for the client's tests.

Serves HTTPS on 127.0.0.1 only, on a free port that it prints as "PORT <n>" on standard
output. Every request body (Base64) is appended to the journal file, one line per request
("<path> <body without line breaks>"), so that a test can check what the client sent.
The scenario decides how the bank answers; the server ends itself after --timeout seconds.

The scenarios starting with "psd2" behave as banks do under strong customer authentication:
a dialog with the one-step method 999 only synchronises (it lists the allowed methods 942, a
TAN with a picture, and 946, approval in the app); any other dialog or job without HKTAN is
refused with 9075; the login is confirmed by the TAN 123456 (HKTAN process 2) or by an app
approval that comes on the third status request (HKTAN process S); statements reaching back
more than 90 days ask again. "psd2-badproduct" refuses the product id with 9078,
"psd2-reject" has the approval refused in the app. "psd2-camt" offers statements only in
camt form and asks for a TAN for the first page of them, not for the continuation.
"psd2-syncbpd" sends its parameter data only in a dialog that synchronises, as some banks
do, allows 4 status requests (3 s before the first, 2 s between) and approves on the third;
"psd2-syncbpd-never" never approves. Both end the dialog with 9951 when asked a fifth time.

"camt" is a bank as most German banks are since November 2025: its parameter data offer
statements only in camt form (HICAZS, camt.052.001.02 and .08), HKKAZ is refused with 9010,
and HKCAZ answers in two pages (3040 with a continuation point), the second with a document
of pending turnovers. "kaz9010" offers HKKAZ but refuses it with 9010. "wrongpin" refuses
every PIN but "Richtig42" with 9340.

Standard library only.
"""

import argparse
import base64
import datetime
import struct
import zlib
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time

MAX_REQUEST = 1 << 20

MT940_PART1 = (
    b"\r\n:20:STARTUMS\r\n:25:12030000/0001234567\r\n:28C:00042/001\r\n"
    b":60F:C261130EUR1000,00\r\n"
    b":61:2612011201DR45,50NDDTNONREF\r\n"
    b":86:005?00LASTSCHRIFT?20Miete Dezember?21Wohnung 3?30"
    b"10020030?31998877?32HAUSVERWALTUNG MUELLER?33GMBH\r\n"
    b":61:2612021202CR1200,NTRFNONREF\r\n"
    b":86:166?00GUTSCHRIFT?20Gehalt?30\r\n20040000?31111222333?32ARBEITGEBER AG\r\n"
    b":62F:C261202EUR2154,50\r\n-"
)
MT940_PART2 = (
    b"\r\n:20:STARTUMS\r\n:25:12030000/0001234567\r\n:28C:00043/001\r\n"
    b":60F:C261202EUR2154,50\r\n"
    b":61:2612031203DR4,5NMSCNONREF\r\n"
    b":86:106Kartenzahlung Baeckerei\r\n"
    b":62F:C261203EUR2150,00\r\n-"
)


def camt_document(report_id, entries):
    """A camt.052.001.08 account report of the mock account with the given entries (XML
    texts of Ntry elements)."""
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">"
            "<BkToCstmrAcctRpt><GrpHdr><MsgId>%s</MsgId><CreDtTm>2026-12-15T10:00:00</CreDtTm></GrpHdr>"
            "<Rpt><Id>%s-1</Id><CreDtTm>2026-12-15T10:00:00</CreDtTm>"
            "<Acct><Id><IBAN>DE02120300000001234567</IBAN></Id><Ccy>EUR</Ccy></Acct>%s</Rpt>"
            "</BkToCstmrAcctRpt></Document>" % (report_id, report_id, "".join(entries))).encode("utf-8")


def camt_entry(amount, mark, status, day, name, iban, purpose, text, reference):
    party = "Cdtr" if mark == "DBIT" else "Dbtr"
    booked = "<BookgDt><Dt>%s</Dt></BookgDt>" % day if status == "BOOK" else ""
    return ("<Ntry><Amt Ccy=\"EUR\">%s</Amt><CdtDbtInd>%s</CdtDbtInd><Sts><Cd>%s</Cd></Sts>%s"
            "<ValDt><Dt>%s</Dt></ValDt><AcctSvcrRef>%s</AcctSvcrRef>"
            "<BkTxCd><Prtry><Cd>NTRF+166</Cd><Issr>DK</Issr></Prtry></BkTxCd>"
            "<NtryDtls><TxDtls><Refs><EndToEndId>E2E-%s</EndToEndId></Refs>"
            "<RltdPties><%s><Pty><Nm>%s</Nm></Pty></%s><%sAcct><Id><IBAN>%s</IBAN></Id></%sAcct></RltdPties>"
            "<RmtInf><Ustrd>%s</Ustrd></RmtInf></TxDtls></NtryDtls>"
            "<AddtlNtryInf>%s</AddtlNtryInf></Ntry>" %
            (amount, mark, status, booked, day, reference, reference, party, name, party, party, iban, party,
             purpose, text))


CAMT_PAGE1 = [camt_document("CAMT-1", [
    camt_entry("45.50", "DBIT", "BOOK", "2026-12-01", "Hausverwaltung M\u00fcller GmbH", "DE44100200300000998877",
               "Miete Dezember Wohnung 3", "LASTSCHRIFT", "R1")])]
CAMT_PAGE2 = [camt_document("CAMT-2", [
    camt_entry("1200.00", "CRDT", "BOOK", "2026-12-02", "Arbeitgeber AG", "DE91200400000111222333",
               "Gehalt Dezember", "GUTSCHRIFT", "R2")]),
              camt_document("CAMT-3", [
    camt_entry("4.50", "DBIT", "BOOK", "2026-12-03", "B\u00e4ckerei Korn", "DE55300500000000123456",
               "Kartenzahlung", "KARTENZAHLUNG", "R3")])]
CAMT_PENDING = camt_document("CAMT-P", [
    camt_entry("19.99", "DBIT", "PDNG", "2026-12-16", "Buchladen am Markt", "DE66300500000000654321",
               "Bestellung 4711", "KARTENZAHLUNG", "P1")])
CAMT_FORMATS = [b"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02", b"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08"]


def hicaz(number, ref, booked, pending=None):
    elements = [["DE02120300000001234567", "", "1234567", "", "280", "12030000"], CAMT_FORMATS[1],
                [(d,) for d in booked]]
    if pending is not None:
        elements.append((pending,))
    return seg("HICAZ", number, 1, ref, *elements)


def make_png(size=24):
    """A small checkered picture: the photo TAN of the mock bank."""
    rows = b""
    for y in range(size):
        rows += b"\0" + b"".join(b"\0\0\0" if (x // 4 + y // 4) % 2 else b"\xff\xff\xff" for x in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


PHOTO_TAN = make_png()
CHALLENGE_TEXT = (b"Bitte geben Sie die <b>TAN</b> ein.<br>Auftrag: <i>Anmeldung</i>"
                  b"<script>alert(1)</script><a href=\"x\">Link</a>")
APPROVAL_TEXT = b"Bitte best\xe4tigen Sie den Zugriff in Ihrer <b>Banking-App</b>."
GOOD_TAN = b"739251"


def tan_method(code, name, decoupled):
    fields = [code, b"2", b"ID" + code, b"", b"", name, b"6", b"1", b"TAN", b"2048", b"N", b"1", b"N", b"0", b"0",
              b"N", b"J", b"00", b"0", b"N", b""]
    return fields + ([b"10", b"1", b"1", b"J", b"J"] if decoupled else [b"", b"", b"", b"", b""])


def esc(text):
    if isinstance(text, str):
        text = text.encode("latin-1")
    out = bytearray()
    for b in text:
        if b in b"?+:'@":
            out += b"?"
        out.append(b)
    return bytes(out)


def element(value):
    if isinstance(value, list):
        return b":".join(element(v) for v in value)
    if isinstance(value, tuple):  # binary
        data = value[0]
        return b"@%d@" % len(data) + data
    if isinstance(value, int):
        value = str(value)
    if isinstance(value, str):
        value = value.encode("latin-1")
    return esc(value)


def seg(code, number, version, ref, *elements):
    head = b"%s:%d:%d" % (code.encode(), number, version)
    if ref:
        head += b":%d" % ref
    return head + b"".join(b"+" + element(e) for e in elements) + b"'"


def split_segments(data):
    """Splits a message into segments; each is a list of data elements, each a list of
    components (bytes). Binary values are kept as they are."""
    segments, elements, components, buf = [], [], [], bytearray()
    i = 0
    while i < len(data):
        c = data[i:i + 1]
        if c == b"?" and i + 1 < len(data):
            buf += data[i + 1:i + 2]
            i += 2
            continue
        if c == b"@":
            j = data.index(b"@", i + 1)
            n = int(data[i + 1:j])
            buf += data[j + 1:j + 1 + n]
            i = j + 1 + n
            continue
        if c == b":":
            components.append(bytes(buf))
            buf = bytearray()
        elif c == b"+":
            components.append(bytes(buf))
            elements.append(components)
            components, buf = [], bytearray()
        elif c == b"'":
            components.append(bytes(buf))
            elements.append(components)
            segments.append(elements)
            elements, components, buf = [], [], bytearray()
        else:
            buf += c
        i += 1
    return segments


def code_of(segment):
    return segment[0][0].decode("latin-1")


class Bank:
    def __init__(self, scenario, port_holder):
        self.scenario = scenario
        self.port_holder = port_holder
        self.lock = threading.Lock()
        self.dialog = 0
        self.kaz_requests = 0
        self.inits = 0
        self.pending = {}
        self.references = 0
        self.status_requests = 0
        self.caz_requests = 0

    def envelope(self, payload, dialog_id, number):
        body = (b"HNVSK:998:3+PIN:1+998+1+1::0+1:20261201:120000+2:2:13:@8@" + b"\0" * 8 +
                b":5:1+280:12030000:tester:V:0:0+0'" + b"HNVSD:999:1+@%d@" % len(payload) + payload + b"'")
        end = b"HNHBS:4:1+%d'" % number
        head = lambda size: b"HNHBK:1:3+%012d+300+%s+%d'" % (size, esc(dialog_id), number)
        size = len(head(0)) + len(body) + len(end)
        return head(size) + body + end

    def bpd(self, tan_methods=(b"999",), one_step=b"J", camt=False):
        out = seg("HIBPA", 10, 3, 4, [7, 280, "12030000"], "Testbank", 1, 1, "300")
        if camt:
            out += seg("HICAZS", 11, 1, 4, 1, 1, 0, [b"450", b"N", b"N"] + CAMT_FORMATS)
        else:
            out += seg("HIKAZS", 11, 5, 4, 1, 1, ["90", "N"])
            out += seg("HIKAZS", 12, 6, 4, 1, 1, ["90", "N", "N"])
        out += seg("HISALS", 13, 5, 4, 1, 1)
        out += seg("HISALS", 14, 6, 4, 1, 1)
        methods = []
        for m in tan_methods:
            methods += [m, b"2", b"HHD1.4", b"", b"", b"Verfahren", b"6", b"1", b"TAN", b"999", b"1", b"N", b"1",
                        b"0", b"N", b"0", b"2", b"N", b"J"]
        out += seg("HITANS", 15, 3, 4, 1, 1, 1, [one_step, b"N", b"0", b"1"] + methods)
        out += seg("HIUPA", 16, 2, 4, "tester", 3, 0)
        if camt:
            out += seg("HIUPD", 17, 6, 4, ["0001234567", "", "280", "12030000"], "DE02120300000001234567", "tester",
                       "1", "EUR", "Anna Test", "", "Girokonto", "", ["HKSAL", "1"], ["HKCAZ", "1"])
        else:
            out += seg("HIUPD", 17, 4, 4, ["0001234567", "", "280", "12030000"], "tester", "EUR")
        out += seg("HIUPD", 18, 4, 4, ["7654321  ", "", "280", "12030000"], "tester", "EUR")
        return out

    def bpd_psd2(self):
        out = seg("HIBPA", 10, 3, 4, [7, 280, "12030000"], "Testbank", 1, 1, "300")
        if self.scenario == "psd2-camt":
            out += seg("HICAZS", 11, 1, 4, 1, 1, 0, [b"450", b"N", b"N"] + CAMT_FORMATS)
        else:
            out += seg("HIKAZS", 11, 5, 4, 1, 1, ["90", "N"])
        out += seg("HISALS", 13, 5, 4, 1, 1)
        out += seg("HIPINS", 14, 1, 4, 1, 1, 0,
                   [b"5", b"20", b"6", b"Benutzerkennung", b"", b"HKSAL", b"J", b"HKKAZ", b"J", b"HKCAZ", b"J",
                    b"HKSPA", b"N"])
        head = [b"J", b"N", b"0"]
        app = tan_method(b"946", b"App-Freigabe", True)
        if self.scenario.startswith("psd2-syncbpd"):
            app[21:24] = [b"4", b"3", b"2"]
        out += seg("HITANS", 15, 6, 4, 1, 1, 1, head + tan_method(b"942", b"Bild-TAN", False)[:21])
        out += seg("HITANS", 16, 7, 4, 1, 1, 1, head + tan_method(b"942", b"Bild-TAN", False) + app)
        out += seg("HIUPA", 17, 2, 4, "tester", 3, 0)
        out += seg("HIUPD", 18, 4, 4, ["0001234567", "", "280", "12030000"], "tester", "EUR")
        return out

    def challenge(self, itan, first, result, answer):
        """Asks for authentication: keeps what the confirmed order answers under a new
        reference and sends the challenge of the method."""
        self.references += 1
        ref = b"REF%d" % self.references
        self.pending[ref] = {"result": result, "polls": 0}
        if itan == b"946":
            return answer(first + seg("HIRMS", 40, 2, 5, [b"3955", b"", b"Sicherheitsfreigabe erfolgt ueber anderen Kanal."]) +
                          seg("HITAN", 41, 7, 5, b"4", b"", ref, APPROVAL_TEXT))
        hhduc = struct.pack(">H", 9) + b"image/png" + struct.pack(">H", len(PHOTO_TAN)) + PHOTO_TAN
        return answer(first + seg("HIRMS", 40, 2, 5, [b"0030", b"", b"Auftrag empfangen - Sicherheitsfreigabe erforderlich."]) +
                      seg("HITAN", 41, 6, 5, b"4", b"", ref, CHALLENGE_TEXT, (hhduc,)))

    def psd2(self, sc, jobs, job, itan, answer, error, new_dialog):
        hktan = job.get("HKTAN")
        hnsha = job.get("HNSHA")
        tan = hnsha[3][1] if hnsha and len(hnsha) > 3 and len(hnsha[3]) > 1 else b""
        ok = seg("HIRMS", 3, 2, 3, [b"0020", b"", b"Auftrag ausgefuehrt."])
        if "HKIDN" in jobs:
            new_dialog()
            product = job["HKVVB"][4][0] if "HKVVB" in job else b""
            if sc == "psd2-badproduct" or product == b"BADPRODUCT":
                return error(b"9078", b"Kundenprodukt nicht zugelassen.")
            body = ok + seg("HIRMS", 4, 2, 4, [b"3920", b"", b"Zugelassene TAN-Verfahren fuer den Benutzer", b"942", b"946"])
            if not sc.startswith("psd2-syncbpd") or "HKSYN" in jobs:
                body += self.bpd_psd2()
            if "HKSYN" in jobs:
                body += seg("HISYN", 30, 4, 5, "SYS%d" % self.inits)
            if itan == b"999":
                return answer(body)
            if not hktan:
                return error(b"9075", b"Starke Kundenauthentifizierung notwendig.")
            return self.challenge(itan, body, b"", answer)
        if hktan and hktan[1][0] in (b"2", b"S"):
            ref = hktan[5][0]
            pending = self.pending.get(ref)
            if pending is None:
                return error(b"9120", b"Auftragsreferenz unbekannt.")
            if hktan[1][0] == b"2":
                del self.pending[ref]
                if tan != GOOD_TAN:
                    return error(b"9941", b"TAN ungueltig.")
                return answer(ok + pending["result"])
            pending["polls"] += 1
            self.status_requests += 1
            if sc == "psd2-reject":
                del self.pending[ref]
                return error(b"9955", b"Auftrag in der App abgelehnt.")
            if sc.startswith("psd2-syncbpd") and pending["polls"] > 4:
                del self.pending[ref]
                return error(b"9951", b"Zu viele Statusabfragen. Dialog beendet.")
            if pending["polls"] < 3 or sc == "psd2-syncbpd-never":
                return answer(seg("HIRMS", 3, 2, 3, [b"3956", b"", b"Starke Kundenauthentifizierung noch ausstehend."]) +
                              seg("HITAN", 4, 7, 3, b"S", b"", ref))
            del self.pending[ref]
            return answer(ok + pending["result"])
        if itan != b"999" and ("HKSAL" in jobs or "HKKAZ" in jobs or "HKCAZ" in jobs) and not hktan:
            return error(b"9075", b"Starke Kundenauthentifizierung notwendig.")
        if "HKCAZ" in jobs:
            self.caz_requests += 1
            caz = job["HKCAZ"]
            resume = caz[7][0] if len(caz) > 7 else b""
            if not resume:
                first = (seg("HIRMS", 5, 2, 3, [b"3040", b"", b"Es liegen weitere Umsaetze vor.", b"CAMT+2"]) +
                         hicaz(6, 3, CAMT_PAGE1))
                return self.challenge(itan, b"", first, answer)
            return answer(ok + seg("HIRMS", 5, 2, 3, [b"3076", b"", b"Keine starke Authentifizierung notwendig."]) +
                          hicaz(6, 3, CAMT_PAGE2, CAMT_PENDING))
        no_sca = seg("HIRMS", 5, 2, 4, [b"3076", b"", b"Keine starke Authentifizierung notwendig."])
        if "HKSAL" in jobs:
            return answer(ok + no_sca + seg("HISAL", 6, 5, 3, ["1234567", "", "280", "12030000"], "Girokonto", "EUR",
                                            ["C", "2150,", "EUR", "20261203"]))
        if "HKKAZ" in jobs:
            self.kaz_requests += 1
            kaz = job["HKKAZ"]
            start = kaz[3][0] if len(kaz) > 3 else b""
            hikaz = seg("HIKAZ", 6, 5, 3, (MT940_PART1 + MT940_PART2,))
            # "Today" is the client's own day from its signature head, so that tests on a fixed day work.
            signed = job.get("HNSHK")
            day = signed[8][1] if signed and len(signed) > 8 and len(signed[8]) > 1 else b""
            today = datetime.datetime.strptime(day.decode(), "%Y%m%d").date() if day else datetime.date.today()
            if start and today - datetime.datetime.strptime(start.decode(), "%Y%m%d").date() > datetime.timedelta(days=90):
                return self.challenge(itan, b"", hikaz, answer)
            return answer(ok + no_sca + hikaz)
        return None

    def reply(self, path, segments, message_number):
        """Answers one decoded request: (status, body bytes) or None to drop the connection."""
        outer = {code_of(s): s for s in segments}
        inner_data = outer.get("HNVSD", [[b""], [b""]])[1][0]
        inner = split_segments(inner_data)
        jobs = [code_of(s) for s in inner]
        job = {code_of(s): s for s in inner}
        hnshk = job.get("HNSHK")
        itan = hnshk[2][0] if hnshk and hnshk[1][0] == b"PIN" else (hnshk[1][0] if hnshk else b"")
        sc = self.scenario
        dialog_id = "D%d" % self.dialog

        def answer(*segs, global_code=(b"0010", b"Nachricht entgegengenommen.")):
            payload = seg("HIRMG", 2, 2, 0, list(global_code[:1]) + [b""] + list(global_code[1:])) + b"".join(segs)
            return self.envelope(payload, dialog_id, message_number)

        def error(code, text, *extra):
            payload = (seg("HIRMG", 2, 2, 0, [b"9050", b"", b"Die Nachricht enthaelt Fehler."]) +
                       seg("HIRMS", 3, 2, 3, [code, b"", text]) + b"".join(extra))
            return self.envelope(payload, dialog_id, message_number)

        if sc.startswith("psd2"):
            def new_dialog():
                nonlocal dialog_id
                self.inits += 1
                self.dialog += 1
                dialog_id = "D%d" % self.dialog

            result = self.psd2(sc, jobs, job, itan, answer, error, new_dialog)
            if result is not None:
                return result

        if "HKIDN" in jobs:
            self.inits += 1
            self.dialog += 1
            dialog_id = "D%d" % self.dialog
            sysid = job["HKIDN"][3][0]
            if sc == "hikom" and path != "/new":
                port = self.port_holder[0]
                hikom = seg("HIKOM", 5, 4, 3, [b"280", b"12030000"], b"1",
                            [b"3", b"https://127.0.0.1:%d/new" % port, b"", b"MIM", b"1"])
                return error(b"9800", b"Zugang gesperrt, bitte neue Adresse nutzen.", hikom)
            if sc == "tanfail" and itan != b"942":
                port = self.port_holder[0]
                extra = b""
                if path != "/new":
                    extra = seg("HIKOM", 5, 4, 3, [b"280", b"12030000"], b"1",
                                [b"3", b"https://127.0.0.1:%d/new" % port])
                payload = (seg("HIRMG", 2, 2, 0, [b"9050", b"", b"Fehler"]) +
                           seg("HIRMS", 3, 2, 4, [b"9955", b"", b"TAN-Verfahren nicht zugelassen."],
                               [b"3920", b"", b"Zugelassene TAN-Verfahren", b"942"]) + extra)
                return self.envelope(payload, dialog_id, message_number)
            if sc == "bankerror":
                return error(b"9931", b"PIN falsch. Zugang gesperrt nach 3 Versuchen.")
            hnsha = job.get("HNSHA")
            pin = hnsha[3][0] if hnsha and len(hnsha) > 3 else b""
            if sc == "wrongpin" and pin != b"Richtig42":
                return error(b"9340", b"PIN falsch.")
            if sc == "9210" and sysid == b"OLDSYSID":
                payload = (seg("HIRMG", 2, 2, 0, [b"9050", b"", b"Fehler"]) +
                           seg("HIRMS", 3, 2, 4, [b"9210", b"", b"Kundensystem-ID ung\xfcltig."]))
                return self.envelope(payload, dialog_id, message_number)
            if sc == "syncfail" and self.inits == 1:
                payload = (seg("HIRMG", 2, 2, 0, [b"9800", b"", b"Dialog abgebrochen"]) +
                           seg("HISYN", 6, 4, 5, "SYSFROMFAIL"))
                return self.envelope(payload, dialog_id, message_number)
            extra = b""
            tans, one_step = (b"999",), b"J"
            if sc in ("3920", "tanfail"):
                tans, one_step = (b"942",), b"N"
                extra = seg("HIRMS", 4, 2, 4, [b"3920", b"", b"Zugelassene TAN-Verfahren", b"942"])
            body = (seg("HIRMS", 3, 2, 3, [b"0020", b"", b"Auftrag ausgefuehrt."]) + extra +
                    self.bpd(tans, one_step, camt=sc == "camt"))
            if "HKSYN" in jobs:
                body += seg("HISYN", 20, 4, 5, "SYS%d" % self.inits)
            return answer(body)

        if "HKSAL" in jobs:
            if sc == "notbase64":
                return "raw", b"<html><body>Internal Server Error</body></html>"
            if sc == "notfints":
                return "raw", base64.b64encode(b"Hello, this is not a bank.")
            if sc == "postbank":
                payload = (seg("HIRMG", 2, 2, 0, [b"9050", b"", b"Teilweise fehlerhaft."]) +
                           seg("HIRMS", 3, 2, 3, [b"9000", b"", b"Technischer Fehler Saldo."]))
                return self.envelope(payload, dialog_id, message_number)
            hisal = seg("HISAL", 3, 5, 3, ["1234567", "", "280", "12030000"], "Girokonto", "EUR",
                        ["D", "1234,5", "EUR", "20261203"])
            return answer(hisal)

        if "HKCAZ" in jobs and sc == "camt":
            self.caz_requests += 1
            caz = job["HKCAZ"]
            resume = caz[7][0] if len(caz) > 7 else b""
            if not resume:
                return answer(seg("HIRMS", 3, 2, 3, [b"3040", b"", b"Es liegen weitere Umsaetze vor.", b"CAMT+2"]) +
                              hicaz(4, 3, CAMT_PAGE1), global_code=(b"3060", b"Bitte beachten Sie die Hinweise."))
            return answer(seg("HIRMS", 3, 2, 3, [b"0020", b"", b"Auftrag ausgefuehrt."]) +
                          hicaz(4, 3, CAMT_PAGE2, CAMT_PENDING))

        if "HKKAZ" in jobs and sc in ("camt", "kaz9010"):
            self.kaz_requests += 1
            return error(b"9010", b"Gesch\xe4ftsvorfall wird nicht unterst\xfctzt.")

        if "HKKAZ" in jobs:
            self.kaz_requests += 1
            if sc == "slow":
                # Long enough for a test to cancel the fetch while it waits for this reply.
                self.lock.release()
                try:
                    time.sleep(20)
                finally:
                    self.lock.acquire()
            if sc == "drop":
                return None
            if sc == "continuation" and self.kaz_requests == 1:
                body = (seg("HIRMS", 3, 2, 3, [b"3040", b"", b"Es liegen weitere Informationen vor.", b"TOKEN+1"]) +
                        seg("HIKAZ", 4, 5, 3, (MT940_PART1,)))
                return answer(body, global_code=(b"3060", b"Bitte beachten Sie die Hinweise."))
            data = MT940_PART2 if sc == "continuation" else MT940_PART1 + MT940_PART2
            return answer(seg("HIRMS", 3, 2, 3, [b"0020", b"", b"Auftrag ausgefuehrt."]) + seg("HIKAZ", 4, 5, 3, (data,)))

        if "HKEND" in jobs:
            if sc == "dropend":
                return None
            return answer(seg("HIRMS", 3, 2, 3, [b"0100", b"", b"Dialog beendet."]))

        return answer(global_code=(b"9010", b"Unbekannter Auftrag."))


def make_handler(bank, journal):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        # The update server's answer page: scenario "update-<version>" names the newest
        # version, "update-none" answers a page without one, "update-error" a server error.
        def do_GET(self):
            with open(journal, "ab") as j:
                j.write(b"GET " + self.path.encode() + b"\n")
            sc = bank.scenario
            if not sc.startswith("update-") or not self.path.startswith("/checkupdate.php"):
                self.send_error(404)
                return
            if sc == "update-error":
                self.send_error(500)
                return
            lines = [] if sc == "update-none" else ["version=" + sc[7:], "SIZE=123456",
                                                    "url=https://downloads.example.org/zaldero/"]
            data = ("<html><head><title>x</title></head><body class=\"u\">\r\n" + "\r\n".join(lines) +
                    "\r\n</body></html>").encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            if length <= 0 or length > MAX_REQUEST:
                self.send_error(413)
                return
            body = self.rfile.read(length)
            with bank.lock:
                with open(journal, "ab") as j:
                    j.write(self.path.encode() + b" " + body.replace(b"\r\n", b"") + b"\n")
                message = base64.b64decode(body)
                segments = split_segments(message)
                number = int(segments[0][4][0]) if segments and len(segments[0]) > 4 else 1
                result = bank.reply(self.path, segments, number)
            if result is None:
                self.close_connection = True
                try:
                    self.connection.shutdown(2)
                except OSError:
                    pass
                return
            if isinstance(result, tuple):
                data = result[1]
            else:
                data = base64.b64encode(result)
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--scenario", default="ok")
    parser.add_argument("--journal", required=True)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()

    port_holder = [0]
    bank = Bank(args.scenario, port_holder)
    server = Server(("127.0.0.1", 0), make_handler(bank, args.journal))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    port_holder[0] = server.server_address[1]
    threading.Timer(args.timeout, lambda: os._exit(0)).start()
    print("PORT %d" % port_holder[0], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
