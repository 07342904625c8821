"""Fills 10,000 cells of a new sheet in one call, reads them back in one
call and checks them."""

import time

from quenlow_samples import quenlow

excel = quenlow.DispatchEx("Excel.Application")
sheet = excel.Workbooks.Add().Worksheets(1)
rows = tuple(tuple(row * 100 + column for column in range(1, 101)) for row in range(100))
started = time.perf_counter()
sheet.Range("A1:CV100").Value2 = rows
back = sheet.Range("A1:CV100").Value2
elapsed = time.perf_counter() - started
excel.Quit()
same = back == tuple(tuple(float(value) for value in row) for row in rows)
print(f"{len(back) * len(back[0])} cells written and read back in {elapsed * 1000:.1f} ms: "
      f"{'the same' if same else 'DIFFERENT'}")
raise SystemExit(0 if same else 1)
